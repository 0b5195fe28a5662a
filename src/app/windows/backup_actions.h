#pragma once
// What the main window's menu items 账套备份, 账套恢复 and 压缩修复 and its close
// protocol do with the backup rules (backup.h): their questions, progress and
// messages.
class QWidget;

namespace zq {

// The close question; false: stay open. The caller writes the weekday copy
// afterwards, whatever the answer.
bool CloseBackupQuestion(QWidget* parent);
void WeekdayBackup(QWidget* parent);
void BackupMenuAction(QWidget* parent);
void RestoreMenuAction(QWidget* parent);
void CompactMenuAction(QWidget* parent);

}  // namespace zq
