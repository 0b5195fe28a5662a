#pragma once
// Every message box, question, file and folder dialog goes through this
// service, so tests can answer them (FakeDialogs) while the product shows real ones.
#include <QList>
#include <QString>

#include <exception>

class QWidget;

namespace zq {

// The captions of the program's message boxes.
inline const QString HintCaption = QStringLiteral("提示");
inline const QString HintColonCaption = QStringLiteral("提示：");

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class Answer { Ok, Cancel, Yes, No };
// YesNoDefaultNo: a question whose safe answer, No, is preselected.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, YesNoDefaultNo };
// How typed text shows: as typed, or masked (a password).
enum class TextEcho { Normal, Password };

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A message box with one OK button.
    virtual void message(QWidget* parent, const QString& caption, const QString& text,
                         MsgIcon icon = MsgIcon::Information) = 0;
    // A question; returns the button pressed (closing the box counts as Cancel or No).
    virtual Answer ask(QWidget* parent, const QString& caption, const QString& text,
                       Buttons buttons = Buttons::YesNo, MsgIcon icon = MsgIcon::Question) = 0;
    // File and folder choosers; an empty result means cancelled.
    virtual QString openFile(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QString saveFile(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QString chooseFolder(QWidget* parent, const QString& caption, const QString& dir) = 0;
    // A line of text; false when cancelled.
    virtual bool inputText(QWidget* parent, const QString& caption, const QString& label, QString& value,
                           TextEcho echo = TextEcho::Normal) = 0;

    static Dialogs& instance();
    // Replaces the service (not owned); nullptr restores the Qt dialogs.
    static void setInstance(Dialogs* dialogs);
};

// The shortcut every window uses.
inline Dialogs& dialogs()
{
    return Dialogs::instance();
}

// A read that failed is told as what it is ("读取<what>失败！" and the reason), never
// shown as an empty list or a figure of 0.
void TellReadFailure(QWidget* parent, const QString& what, const std::exception& failure);

class QtDialogs : public Dialogs {
public:
    void message(QWidget* parent, const QString& caption, const QString& text, MsgIcon icon) override;
    Answer ask(QWidget* parent, const QString& caption, const QString& text, Buttons buttons, MsgIcon icon) override;
    QString openFile(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFile(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override;
    QString chooseFolder(QWidget* parent, const QString& caption, const QString& dir) override;
    bool inputText(QWidget* parent, const QString& caption, const QString& label, QString& value,
                   TextEcho echo = TextEcho::Normal) override;
};

}  // namespace zq
