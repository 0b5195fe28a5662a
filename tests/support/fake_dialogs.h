#pragma once
// Records every message and question and answers from a script. A question,
// file or folder dialog with no scripted answer fails the running test.
#include "ui/dialogs.h"

#include <QList>
#include <QString>
#include <deque>

namespace zq::test {

struct ShownDialog {
    QString kind;  // "message", "ask", "openFile", "saveFile", "chooseFolder", "inputText"
    QString caption;
    QString text;
    MsgIcon icon = MsgIcon::None;
    TextEcho echo = TextEcho::Normal;  // inputText: how the typed text showed
};

class FakeDialogs : public Dialogs {
public:
    FakeDialogs();   // installs itself
    ~FakeDialogs() override;  // restores the Qt dialogs

    // Scripted answers, used in order.
    void answer(Answer a) { answers_.push_back(a); }
    void answerFile(const QString& path) { files_.push_back(path); }
    void answerText(const QString& text, bool ok = true) { texts_.push_back({text, ok}); }
    // A question runs the pending events before it answers, as a real modal box's own
    // event loop does while the operator reads it.
    void runEventsWhileAsking(bool on = true) { runEvents_ = on; }

    const QList<ShownDialog>& shown() const { return shown_; }
    QStringList texts() const;
    QString lastText() const { return shown_.isEmpty() ? QString() : shown_.last().text; }
    bool saw(const QString& text) const { return texts().contains(text); }
    // The first lines only: a failure message names its reason on a second line.
    QStringList headlines() const;
    QString lastHeadline() const { return lastText().section(QLatin1Char('\n'), 0, 0); }
    void clear();

    void message(QWidget* parent, const QString& caption, const QString& text, MsgIcon icon) override;
    Answer ask(QWidget* parent, const QString& caption, const QString& text, Buttons buttons, MsgIcon icon) override;
    QString openFile(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFile(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override;
    QString chooseFolder(QWidget* parent, const QString& caption, const QString& dir) override;
    bool inputText(QWidget* parent, const QString& caption, const QString& label, QString& value,
                   TextEcho echo = TextEcho::Normal) override;

private:
    QString nextFile(const QString& kind, const QString& caption);
    QList<ShownDialog> shown_;
    std::deque<Answer> answers_;
    std::deque<QString> files_;
    std::deque<std::pair<QString, bool>> texts_;
    bool runEvents_ = false;
};

}  // namespace zq::test
