#pragma once
#include <QSaveFile>

namespace zq {

// Puts a QSaveFile's new content in place of the old file. QSaveFile::commit
// alone does not see a failure of the last buffered write (a full disk) and
// would replace a good file with an empty or cut one; flushing first catches it.
inline bool CommitSaveFile(QSaveFile& file)
{
    if (!file.flush()) {
        file.cancelWriting();
        file.commit();  // ends the cancelled write; the old file stays
        return false;
    }
    return file.commit();
}

}  // namespace zq
