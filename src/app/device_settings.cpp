/*
 * Maps port names to device targets through the settings, falling back to the device layer's
 * defaults; InstallDeviceSettings hands DevicePortTarget to the device layer.
 */
#include "device_settings.h"

#include "devices/port_mapping.h"

#include <array>

namespace zq {

QString DevicePortTarget(const QString& portName)
{
    static const std::array<const SettingKey*, 8> keys{&settings::dev_LPT1, &settings::dev_LPT2,
                                                       &settings::dev_COM1, &settings::dev_COM2,
                                                       &settings::dev_COM3, &settings::dev_COM4,
                                                       &settings::dev_COM5, &settings::dev_COM6};
    const QString name = portName.trimmed();
    for (const SettingKey* key : keys) {
        // " com3 " is trimmed and matches COM3, returning that key's trimmed setting; COM7 falls
        // through to the defaults.
        if (name.compare(QLatin1String(key->key), Qt::CaseInsensitive) == 0)
            return ReadSetting(*key).trimmed();
    }
    return DefaultPortTarget(name);
}

void InstallDeviceSettings()
{
    SetPortMapping(&DevicePortTarget);
}

}  // namespace zq
