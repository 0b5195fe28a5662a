#pragma once
// The settings file (Default.ini and files of the same shape). Section and key
// names are compared without case; values are returned as written (only the
// blanks around them are dropped). Every write is flushed at once through a
// temporary file and a rename, so a crash never leaves half a file. A write
// starts from the file as it is on disk, so two readers of the same file never
// undo each other's changes; lines the program does not know (other keys,
// comments) are kept as they were. The file is written in UTF-8; a file that
// is not valid UTF-8 is read as GBK.
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace zq {

class IniFile {
public:
    explicit IniFile(const QString& path);

    QString path() const { return path_; }
    // Re-reads the file (readers normally build a fresh IniFile when they need one).
    void reload();

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    int readInt(const QString& section, const QString& key, int defaultValue) const;
    // "T" is yes; any other value is no; a missing key gives the default.
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;
    bool hasKey(const QString& section, const QString& key) const;
    bool hasSection(const QString& section) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;
    // Whole section as written, lines "key=value" (the receipt template uses raw lines too).
    QStringList sectionLines(const QString& section) const;

    // Each write goes to disk before it returns; false when the file cannot be
    // written (or read first), and then neither the file nor this object changes.
    // Line breaks in a value, and a key that is empty or holds '=', are refused.
    bool writeString(const QString& section, const QString& key, const QString& value);
    // Several keys in one write: all of them reach the file, or none does.
    struct Value {
        QString section;
        QString key;
        QString value;
    };
    bool writeStrings(const QList<Value>& values);
    bool writeBool(const QString& section, const QString& key, bool value);
    bool writeInt(const QString& section, const QString& key, int value);
    bool deleteKey(const QString& section, const QString& key);

private:
    struct Entry {
        QString key;  // empty for a line that is not key=value (comment, blank)
        QString value;
        QString raw;
    };
    struct Section {
        QString name;
        QString header;  // the header line as written ("[name]" for a new one)
        std::vector<Entry> entries;
    };
    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);
    bool save() const;
    // Applies a change to the file as it is on disk and saves it; on failure the
    // object keeps what it held before.
    template <typename Change>
    bool update(Change change);

    QString path_;
    std::vector<Section> sections_;  // sections_[0] holds lines before the first header
    bool unreadable_ = false;        // the file exists but could not be read
};

}  // namespace zq
