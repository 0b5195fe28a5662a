/*
 * Reads and writes an INI file while keeping its layout. Every line is kept raw inside sections of
 * entries, and sections_[0] holds the lines before the first header. reload parses the file from
 * disk, decoding UTF-16 with a byte-order mark or UTF-8, and GBK when UTF-8 fails. Every write
 * goes through update, which rereads the file, applies the change and saves, restoring the
 * previous in-memory state if any step fails. Section and key lookups ignore case and take the
 * first match.
 */
#include "settings/ini_file.h"

#include "shell/save_file.h"
#include "text/gbk.h"

#include <QFile>
#include <QSaveFile>
#include <QStringConverter>

namespace zq {

IniFile::IniFile(const QString& path) : path_(path)
{
    reload();
}

void IniFile::reload()
{
    sections_.clear();
    // The unnamed first section collects lines before any header and is never found by name.
    sections_.push_back(Section{});
    unreadable_ = false;
    QFile file(path_);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        unreadable_ = true;  // never rewrite a file whose content we could not see
        return;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        unreadable_ = true;
        return;
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.mid(3);
    QString text;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        // Saved by Notepad as "Unicode": UTF-16 with its byte order mark.
        text = QStringDecoder(QStringDecoder::Utf16).decode(bytes);
    } else {
        auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = decoder.decode(bytes);
        if (decoder.hasError())
            text = FromGbk(bytes);  // a file written by an older tool in the Chinese code page
    }
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Text ending in a newline splits into a final empty string; dropping it keeps save from
        // adding a blank line on each write.
        if (i == lines.size() - 1 && line.isEmpty())
            break;
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.contains(QLatin1Char(']'))) {
            Section s;
            // The name is the text between '[' and the first ']', trimmed, so "  [ Db ] ;x" gives
            // "Db"; the raw header line is kept for saving.
            s.name = trimmed.mid(1, trimmed.indexOf(QLatin1Char(']')) - 1).trimmed();
            s.header = line;
            sections_.push_back(s);
            continue;
        }
        Entry e;
        e.raw = line;
        const int eq = line.indexOf(QLatin1Char('='));
        // A key needs an '=' after the first character on a line that is not a ';' comment: " Port
        // = 80 " gives key "Port" and value "80". Other lines stay keyless but keep their raw
        // text.
        if (eq > 0 && !trimmed.startsWith(QLatin1Char(';'))) {
            e.key = line.left(eq).trimmed();
            e.value = line.mid(eq + 1).trimmed();
        }
        sections_.back().entries.push_back(e);
    }
}

const IniFile::Section* IniFile::findSection(const QString& name) const
{
    // Starts at index 1, skipping the unnamed leading section; with duplicate names the first one
    // wins.
    for (size_t i = 1; i < sections_.size(); ++i)
        if (sections_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return &sections_[i];
    return nullptr;
}

IniFile::Section* IniFile::findSection(const QString& name)
{
    return const_cast<Section*>(static_cast<const IniFile*>(this)->findSection(name));
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries)
            if (!e.key.isEmpty() && e.key.compare(key, Qt::CaseInsensitive) == 0)
                return e.value;
    return defaultValue;
}

int IniFile::readInt(const QString& section, const QString& key, int defaultValue) const
{
    bool ok = false;
    // An absent key reads as empty and fails toInt like any non-number such as "12abc", giving the
    // default.
    const int value = readString(section, key).toInt(&ok);
    return ok ? value : defaultValue;
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    if (!hasKey(section, key))
        return defaultValue;
    // Only an exact "T" is true, matching writeBool; "t" or "1" read as false.
    return readString(section, key) == QLatin1String("T");
}

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries)
            if (!e.key.isEmpty() && e.key.compare(key, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

bool IniFile::hasSection(const QString& section) const
{
    return findSection(section) != nullptr;
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (size_t i = 1; i < sections_.size(); ++i)
        names << sections_[i].name;
    return names;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList names;
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries)
            if (!e.key.isEmpty())
                names << e.key;
    return names;
}

QStringList IniFile::sectionLines(const QString& section) const
{
    QStringList lines;
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries)
            lines << e.raw;
    return lines;
}

template <typename Change>
bool IniFile::update(Change change)
{
    std::vector<Section> before = sections_;
    const bool unreadableBefore = unreadable_;
    // Rereads the file so changes made on disk since the last load are kept rather than
    // overwritten.
    reload();
    if (!unreadable_) {
        change();
        if (save())
            return true;
    }
    // When the file is unreadable or the save fails, memory returns to its state before the call.
    sections_ = std::move(before);
    unreadable_ = unreadableBefore;
    return false;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    return writeStrings({{section, key, value}});
}

bool IniFile::writeStrings(const QList<Value>& values)
{
    const auto breaksLine = [](const QString& text) {
        return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    };
    // Every value is checked before anything is written: all of them or none.
    for (const Value& v : values) {
        const QString name = v.key.trimmed();
        const QString sectionName = v.section.trimmed();
        // Each rule blocks a key, value or section that would read back differently: an '=' or a
        // leading ';' or '[' in a key, a line break anywhere, or a ']' in a section name.
        if (name.isEmpty() || name.contains(QLatin1Char('=')) || name.startsWith(QLatin1Char(';'))
            || name.startsWith(QLatin1Char('[')) || breaksLine(name) || breaksLine(v.value) || breaksLine(sectionName)
            || sectionName.contains(QLatin1Char(']')))
            return false;
    }
    return update([&] {
        for (const Value& v : values) {
            const QString name = v.key.trimmed();
            const QString sectionName = v.section.trimmed();
            const QString stored = v.value.trimmed();  // what a later read gives back
            Section* s = findSection(sectionName);
            // A missing section is appended at the end of the file with a plain header.
            if (!s) {
                sections_.push_back(Section{sectionName, QLatin1Char('[') + sectionName + QLatin1Char(']'), {}});
                s = &sections_.back();
            }
            bool found = false;
            for (Entry& e : s->entries) {
                if (!e.key.isEmpty() && e.key.compare(name, Qt::CaseInsensitive) == 0) {
                    e.value = stored;
                    // The raw line is rebuilt as key=value, keeping the key's spelling from the
                    // file but dropping its original spacing.
                    e.raw = e.key + QLatin1Char('=') + stored;
                    found = true;
                    break;
                }
            }
            if (found)
                continue;
            // A new key goes after the section's last key, before its trailing blank lines.
            auto pos = s->entries.end();
            // With entries "a=1", "", "" the loop stops before the first blank line, so the new
            // key goes in second place.
            while (pos != s->entries.begin() && std::prev(pos)->key.isEmpty() && std::prev(pos)->raw.trimmed().isEmpty())
                --pos;
            s->entries.insert(pos, Entry{name, stored, name + QLatin1Char('=') + stored});
        }
    });
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("T") : QStringLiteral("F"));
}

bool IniFile::writeInt(const QString& section, const QString& key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::deleteKey(const QString& section, const QString& key)
{
    reload();  // the file as it is now
    if (unreadable_)
        return false;
    // A key that is not there counts as deleted, without writing the file.
    if (!hasKey(section, key))
        return true;
    return update([&] {
        if (Section* s = findSection(section))
            std::erase_if(s->entries, [&](const Entry& e) {
                return !e.key.isEmpty() && e.key.compare(key, Qt::CaseInsensitive) == 0;
            });
    });
}

bool IniFile::save() const
{
    QString text;
    for (size_t i = 0; i < sections_.size(); ++i) {
        // Section 0 has no header line; every line, the last included, ends with '\n'.
        if (i > 0)
            text += sections_[i].header + QLatin1Char('\n');
        for (const Entry& e : sections_[i].entries)
            text += e.raw + QLatin1Char('\n');
    }
    // Checked before opening, while the file's absence still shows that it is new.
    const bool created = !QFile::exists(path_);
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The settings hold the database key: a new file is its owner's alone (an
    // existing one keeps the permissions it has).
    if (created)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Always written as UTF-8 without a byte-order mark, so a UTF-16 or GBK file becomes UTF-8 on
    // its first write.
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        // A short write discards the temporary file and leaves the existing file untouched.
        file.cancelWriting();
        return false;
    }
    return CommitSaveFile(file);
}

}  // namespace zq
