/*
 * Implements the dialog service with real Qt boxes. instance() returns whatever setInstance last
 * installed, and falls back to the file-static QtDialogs, so every call through dialogs() reaches
 * either the Qt boxes or a replacement. message and ask build a QMessageBox, give its buttons
 * Chinese labels and map the pressed button back to an Answer. The file and folder choosers share
 * one non-native QFileDialog whose list passes through a proxy that rewrites sizes, dates and
 * folder types in the default locale. TellReadFailure reports a failed read through the same
 * service.
 */
#include "ui/dialogs.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

namespace zq {

namespace {
// The fallback service is static, so it lives for the whole process and current is never left
// dangling after setInstance(nullptr).
QtDialogs qtDialogs;
Dialogs* current = &qtDialogs;

// MsgIcon::None falls through the switch to NoIcon.
QMessageBox::Icon toQt(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}
}  // namespace

Dialogs& Dialogs::instance()
{
    return *current;
}

void Dialogs::setInstance(Dialogs* dialogs)
{
    // A null argument restores the Qt dialogs, so instance() never dereferences null.
    current = dialogs ? dialogs : &qtDialogs;
}

void QtDialogs::message(QWidget* parent, const QString& caption, const QString& text, MsgIcon icon)
{
    QMessageBox box(toQt(icon), caption, text, QMessageBox::Ok, parent);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}

Answer QtDialogs::ask(QWidget* parent, const QString& caption, const QString& text, Buttons buttons, MsgIcon icon)
{
    // The box starts with no buttons, so each case below adds exactly the set its Buttons value
    // asks for.
    QMessageBox box(toQt(icon), caption, text, QMessageBox::NoButton, parent);
    switch (buttons) {
    case Buttons::Ok:
        // This is a custom AcceptRole button, so exec() returns no standard-button code for it;
        // the switch falls to its default, and the Buttons::Ok check after it yields Answer::Ok.
        box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
        break;
    case Buttons::YesNo:
    case Buttons::YesNoDefaultNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
        break;
    }
    if (QAbstractButton* yes = box.button(QMessageBox::Yes)) {
        // "是(Y)" and "否(N)": the Y and N keys answer (the box takes a mnemonic without
        // Alt); Esc is 取消 where there is one, else 否.
        yes->setText(QStringLiteral("是(&Y)"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
        // Cancel is used when present (YesNoCancel), else No, so Esc or closing the box picks the
        // cautious answer.
        box.setEscapeButton(box.button(QMessageBox::Cancel) ? box.button(QMessageBox::Cancel)
                                                            : box.button(QMessageBox::No));
    }
    if (buttons == Buttons::YesNoDefaultNo)
        box.setDefaultButton(QMessageBox::No);
    // Example: closing a YesNoCancel box returns Cancel, which is not in the switch, so the tail
    // yields Answer::Cancel; for YesNo or YesNoDefaultNo the same path yields Answer::No.
    const int rc = box.exec();
    switch (rc) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        break;
    }
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    return buttons == Buttons::YesNo || buttons == Buttons::YesNoDefaultNo ? Answer::No : Answer::Cancel;
}

namespace {

// The file list of the file dialogs in the program's language whatever the desktop's:
// the toolkit writes a file's date and size in the system's locale, and a folder's type
// with a text its Chinese translation lacks ("Folder").
class ChineseFileList : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Only the display text from a QFileSystemModel source is rewritten; other roles, other
        // sources and invalid indexes pass through unchanged.
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        // Column 1 is the size: folders show none, and files show a size formatted by the default
        // locale rather than the system's.
        case 1:
            return files->isDir(source) ? QString() : QLocale().formattedDataSize(files->size(source));
        case 2:
            if (files->isDir(source))
                return QStringLiteral("文件夹");
            break;
        case 3:
            // Column 3 is the modification time, in the default locale's short format.
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// The toolkit's own dialog rather than the desktop's, which speaks the desktop's language;
// `dir` may end in the file name offered.
QString RunFileDialog(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                      QFileDialog::AcceptMode accept, QFileDialog::FileMode mode)
{
    QFileDialog dialog(parent, caption, dir, filter);
    // The proxy model only takes effect in the dialog Qt draws itself, so the native one is turned
    // off.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The proxy is parented to the dialog and is destroyed with it.
    dialog.setProxyModel(new ChineseFileList(&dialog));
    dialog.setAcceptMode(accept);
    dialog.setFileMode(mode);
    if (mode == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly);
    // Cancelling gives an empty string, which callers read as cancelled; value(0) also gives an
    // empty string if nothing was selected.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

}  // namespace

QString QtDialogs::openFile(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return RunFileDialog(parent, caption, dir, filter, QFileDialog::AcceptOpen, QFileDialog::ExistingFile);
}

QString QtDialogs::saveFile(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return RunFileDialog(parent, caption, dir, filter, QFileDialog::AcceptSave, QFileDialog::AnyFile);
}

QString QtDialogs::chooseFolder(QWidget* parent, const QString& caption, const QString& dir)
{
    return RunFileDialog(parent, caption, dir, QString(), QFileDialog::AcceptOpen, QFileDialog::Directory);
}

bool QtDialogs::inputText(QWidget* parent, const QString& caption, const QString& label, QString& value,
                          TextEcho echo)
{
    bool ok = false;
    // value is both the text offered and the result; on cancel it stays as it was.
    const QString text = QInputDialog::getText(parent, caption, label,
                                               echo == TextEcho::Password ? QLineEdit::Password : QLineEdit::Normal,
                                               value, &ok);
    if (ok)
        value = text;
    return ok;
}

void TellReadFailure(QWidget* parent, const QString& what, const std::exception& failure)
{
    // This goes through dialogs(), so a replacement service receives it too; the exception's
    // reason follows on its own line.
    dialogs().message(parent, HintCaption,
                      QStringLiteral("读取%1失败！\n").arg(what) + QString::fromUtf8(failure.what()), MsgIcon::Warning);
}

}  // namespace zq
