/*
 * Maps the named keys of settings_catalog.h onto Default.ini through IniFile. Each key is read or
 * written either on a file opened for that one call or on one the caller already holds.
 * WriteShownTicksInEffect, run at start, puts the window's ticks into the file before anything
 * else reads them.
 */
#include "settings_catalog.h"

#include "settings/ini_file.h"
#include "shell/program_dir.h"

namespace zq {

QString SettingsPath()
{
    return ResolvePath(QStringLiteral("Default.ini"));
}

const std::vector<SettingKey>& AllSettingKeys()
{
    using namespace settings;
    // Built once, on the first call, and kept for the program's life; xsd_jsjf is not listed
    // because it is the same key as xsd_JSJF.
    static const std::vector<SettingKey> keys{
        dl_user, dl_mm, dl_bcmm, dl_srtx, dl_cs,
        dbdz_sfdz, dbdz_Tdbdz, dbdz_dbmm,
        xsd_yl, xsd_skdy, xsd_gdxp, xsd_zdkd, xsd_qk, xsd_tcqx, xsd_NOFKC, xsd_dyqx, xsd_KH_SK, xsd_DDH,
        xsd_CZQX, xsd_JSJF, xsd_tcqx1, xsd_tcqx2, xsd_tcqx3, xsd_tcqxFS, xsd_GXXH, xsd_GXDK, xsd_YLTP,
        xsd_ML, xsd_TSJ, xsd_dyld1, xsd_dyld2, xsd_dyld1_DZ, xsd_dyld2_DZ, xsd_srtxS,
        SP_TM, RKD_TCM, CZGHD_SFFS, dc_tlj,
        dxqf_UserNameEdt, dxqf_PwdMsk, dxqf_GSMM, dxqf_ts, dxqf_T_SRTS, dxqf_T_SRLR, dxqf_T_ZD, dxqf_T_SRTSRQ,
        dxqf_GatewayUrl, dxqf_GatewayId,
        dev_LPT1, dev_LPT2, dev_ReceiptQueue,
    };
    return keys;
}

QString ReadSetting(const IniFile& file, const SettingKey& key)
{
    // The key fields are UTF-8 literals, and some defaults are Chinese text, so each one goes
    // through fromUtf8.
    return file.readString(QString::fromUtf8(key.section), QString::fromUtf8(key.key),
                           QString::fromUtf8(key.defaultValue));
}

QString ReadWindowSetting(const IniFile& file, const SettingKey& key)
{
    return file.readString(QString::fromUtf8(key.section), QString::fromUtf8(key.key),
                           QString::fromUtf8(key.windowDefault));
}

bool WriteSetting(IniFile& file, const SettingKey& key, const QString& value)
{
    return file.writeString(QString::fromUtf8(key.section), QString::fromUtf8(key.key), value);
}

QString ReadSetting(const SettingKey& key)
{
    // Opens Default.ini anew on each call; a window reading many keys passes one open IniFile
    // instead.
    return ReadSetting(IniFile(SettingsPath()), key);
}

QString ReadWindowSetting(const SettingKey& key)
{
    return ReadWindowSetting(IniFile(SettingsPath()), key);
}

bool SettingIsT(const SettingKey& key)
{
    // The match is exact and case-sensitive: a missing xsd_yl gives its readers' default "F", so
    // this returns false, though the window would tick it.
    return ReadSetting(key) == QLatin1String("T");
}

bool WriteSetting(const SettingKey& key, const QString& value)
{
    IniFile file(SettingsPath());
    return WriteSetting(file, key, value);
}

void WriteShownTicksInEffect()
{
    const auto isTick = [](const char* value) { return qstrcmp(value, "T") == 0 || qstrcmp(value, "F") == 0; };
    IniFile file(SettingsPath());
    for (const SettingKey& key : AllSettingKeys()) {
        // Skips a key when either default is not T or F (xsd_tcqxFS, whose window default is "1"),
        // when the two agree (xsd_gdxp), or when the file already holds it. A missing xsd_yl (F,
        // window T) gets "T".
        if (!isTick(key.windowDefault) || !isTick(key.defaultValue) || qstrcmp(key.windowDefault, key.defaultValue) == 0
            || file.hasKey(QString::fromUtf8(key.section), QString::fromUtf8(key.key)))
            continue;
        WriteSetting(file, key, QString::fromUtf8(key.windowDefault));
    }
}

}  // namespace zq
