#include "settings_catalog.h"

#include "settings/ini_file.h"
#include "shell/program_dir.h"

namespace zq {

QString SettingsPath()
{
    return ResolvePath(QStringLiteral("Default.ini"));
}

QString ReadSetting(const SettingKey& key)
{
    return IniFile(SettingsPath())
        .readString(QString::fromUtf8(key.section), QString::fromUtf8(key.key), QString::fromUtf8(key.defaultValue));
}

QString ReadWindowSetting(const SettingKey& key)
{
    return IniFile(SettingsPath())
        .readString(QString::fromUtf8(key.section), QString::fromUtf8(key.key), QString::fromUtf8(key.windowDefault));
}

bool SettingIsT(const SettingKey& key)
{
    return ReadSetting(key) == QLatin1String("T");
}

bool WriteSetting(const SettingKey& key, const QString& value)
{
    IniFile file(SettingsPath());
    return file.writeString(QString::fromUtf8(key.section), QString::fromUtf8(key.key), value);
}

}  // namespace zq
