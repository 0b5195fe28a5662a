#pragma once
// Every key of the settings file Default.ini with the default its readers pass.
// Where the settings window shows another value for a missing key, that value
// is `windowDefault`. Read through these names so a key is spelt in one place.
#include <QString>
#include <vector>

namespace zq {

class IniFile;

struct SettingKey {
    const char* section;
    const char* key;
    const char* defaultValue;   // what every reader but the settings window passes
    const char* windowDefault;  // what the settings window shows for a missing key
};

namespace settings {
// [dl] login
inline constexpr SettingKey dl_user{"dl", "user", "sa", "sa"};
inline constexpr SettingKey dl_mm{"dl", "mm", "806", "806"};  // remembered-login token, never a password
inline constexpr SettingKey dl_bcmm{"dl", "bcmm", "T", "T"};
inline constexpr SettingKey dl_srtx{"dl", "srtx", "T", "T"};
inline constexpr SettingKey dl_cs{"dl", "cs", "0", "0"};
// [dbdz] database location (edited by hand)
inline constexpr SettingKey dbdz_sfdz{"dbdz", "sfdz", "F", "F"};
inline constexpr SettingKey dbdz_Tdbdz{"dbdz", "Tdbdz", "T", "T"};
// The database key: the one place its default is written (DefaultDatabaseKey() reads it).
inline constexpr char DefaultDatabaseKeyText[] = "Kp8vRz2qMw5tXn7b";
inline constexpr SettingKey dbdz_dbmm{"dbdz", "dbmm", DefaultDatabaseKeyText, DefaultDatabaseKeyText};
// [xsd] documents, printing and devices
inline constexpr SettingKey xsd_yl{"xsd", "yl", "F", "T"};
inline constexpr SettingKey xsd_skdy{"xsd", "skdy", "F", "T"};
inline constexpr SettingKey xsd_gdxp{"xsd", "gdxp", "F", "F"};
inline constexpr SettingKey xsd_zdkd{"xsd", "zdkd", "F", "T"};
inline constexpr SettingKey xsd_qk{"xsd", "qk", "T", "T"};
inline constexpr SettingKey xsd_tcqx{"xsd", "tcqx", "F", "F"};
inline constexpr SettingKey xsd_NOFKC{"xsd", "NOFKC", "F", "F"};
inline constexpr SettingKey xsd_dyqx{"xsd", "dyqx", "F", "F"};
inline constexpr SettingKey xsd_KH_SK{"xsd", "KH_SK", "F", "F"};
inline constexpr SettingKey xsd_DDH{"xsd", "DDH", "F", "F"};
inline constexpr SettingKey xsd_CZQX{"xsd", "CZQX", "F", "F"};
// A missing key shows as 1 in the settings window: its box accepts only 1 to 10000.
inline constexpr SettingKey xsd_JSJF{"xsd", "JSJF", "0", "1"};
// The settings window writes the introducer points as `jsjf`: names are case-blind,
// so this is the same key as JSJF and the add-member dialog reads what it wrote.
inline constexpr SettingKey xsd_jsjf{"xsd", "jsjf", "0", "1"};
inline constexpr SettingKey xsd_tcqx1{"xsd", "tcqx1", "F", ""};
inline constexpr SettingKey xsd_tcqx2{"xsd", "tcqx2", "F", ""};
inline constexpr SettingKey xsd_tcqx3{"xsd", "tcqx3", "F", ""};
inline constexpr SettingKey xsd_tcqxFS{"xsd", "tcqxFS", "F", "1"};
inline constexpr SettingKey xsd_GXXH{"xsd", "GXXH", "", ""};
inline constexpr SettingKey xsd_GXDK{"xsd", "GXDK", "", ""};
inline constexpr SettingKey xsd_YLTP{"xsd", "YLTP", "F", "F"};
inline constexpr SettingKey xsd_ML{"xsd", "ML", "不抹零", "不抹零"};
inline constexpr SettingKey xsd_TSJ{"xsd", "TSJ", "0", "0"};
inline constexpr SettingKey xsd_dyld1{"xsd", "dyld1", "F", "F"};
inline constexpr SettingKey xsd_dyld2{"xsd", "dyld2", "F", "F"};
inline constexpr SettingKey xsd_dyld1_DZ{"xsd", "dyld1_DZ", "F", "F"};
inline constexpr SettingKey xsd_dyld2_DZ{"xsd", "dyld2_DZ", "F", "F"};
// The birthday reminder writes this under [XSD]: the same section, names being case-blind.
inline constexpr SettingKey xsd_srtxS{"xsd", "srtxS", "30", "30"};
// other sections
inline constexpr SettingKey SP_TM{"SP", "TM", "18", "18"};
inline constexpr SettingKey RKD_TCM{"RKD", "TCM", "T", "T"};
inline constexpr SettingKey CZGHD_SFFS{"CZGHD", "SFFS", "计次收费", "计次收费"};
inline constexpr SettingKey dc_tlj{"dc", "tlj", "a", "a"};
// Gateway account and scrambled password: the SMS window writes its installation
// values into the file when these are empty, so readers pass an empty default.
inline constexpr SettingKey dxqf_UserNameEdt{"dxqf", "UserNameEdt", "", ""};
inline constexpr SettingKey dxqf_PwdMsk{"dxqf", "PwdMsk", "", ""};
inline constexpr SettingKey dxqf_GSMM{"dxqf", "GSMM", "Zelqua软件", "Zelqua软件"};
inline constexpr SettingKey dxqf_ts{"dxqf", "ts", "1", "1"};
inline constexpr SettingKey dxqf_T_SRTS{"dxqf", "T_SRTS", "7", "7"};
inline constexpr SettingKey dxqf_T_SRLR{"dxqf", "T_SRLR", "生日快乐", "生日快乐"};
inline constexpr SettingKey dxqf_T_ZD{"dxqf", "T_ZD", "F", "F"};
inline constexpr SettingKey dxqf_T_SRTSRQ{"dxqf", "T_SRTSRQ", "2010-01-01", "2010-01-01"};
// The SMS gateway of this installation: its address ("http://host:8180", no built-in
// host) and the identifier sent with every request.
inline constexpr SettingKey dxqf_GatewayUrl{"dxqf", "GatewayUrl", "", ""};
inline constexpr SettingKey dxqf_GatewayId{"dxqf", "GatewayId", "9472", "9472"};
// Device mapping of this system (a Linux shop names its ports itself).
inline constexpr SettingKey dev_LPT1{"devices", "LPT1", "/dev/usb/lp0", "/dev/usb/lp0"};
inline constexpr SettingKey dev_LPT2{"devices", "LPT2", "/dev/usb/lp1", "/dev/usb/lp1"};
inline constexpr SettingKey dev_ReceiptQueue{"devices", "ReceiptQueue", "", ""};  // empty: the LPT1 mapping
}  // namespace settings

// Every key above, in the order of the file (for checks over the whole file).
const std::vector<SettingKey>& AllSettingKeys();

// Path of Default.ini in the program folder.
QString SettingsPath();
// Reads a key from Default.ini with the readers' default (or the window's).
QString ReadSetting(const SettingKey& key);
QString ReadWindowSetting(const SettingKey& key);
// "T" test of a yes/no key with the readers' default.
bool SettingIsT(const SettingKey& key);
// Writes one key at once; false when the file cannot be written.
bool WriteSetting(const SettingKey& key, const QString& value);
// Run at every start: a tick the settings window shows for a missing key (where the
// other readers' own default is the opposite) is written into the file, so that what
// the window shows is what the documents do before its first save. Keys the file
// holds are never touched.
void WriteShownTicksInEffect();
// The same on a file already open (a window reading or writing many keys at once).
QString ReadSetting(const IniFile& file, const SettingKey& key);
QString ReadWindowSetting(const IniFile& file, const SettingKey& key);
bool WriteSetting(IniFile& file, const SettingKey& key, const QString& value);

}  // namespace zq
