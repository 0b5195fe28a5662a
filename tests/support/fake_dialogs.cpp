/*
 * Stands in for the program's dialogs while it lives: the constructor installs it and the
 * destructor clears the instance. Each call first appends a ShownDialog to shown_, so even an
 * unscripted one stays visible to the test. It then takes its answer from the front of its own
 * queue: answers_ for questions, files_ for the three choosers through nextFile, and texts_ for
 * text input.
 */
#include "support/fake_dialogs.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace zq::test {

FakeDialogs::FakeDialogs()
{
    Dialogs::setInstance(this);
}

FakeDialogs::~FakeDialogs()
{
    Dialogs::setInstance(nullptr);
}

QStringList FakeDialogs::texts() const
{
    QStringList list;
    for (const ShownDialog& d : shown_)
        list << d.text;
    return list;
}

QStringList FakeDialogs::headlines() const
{
    QStringList list;
    // section keeps everything before the first newline, so a one-line text is kept whole.
    for (const ShownDialog& d : shown_)
        list << d.text.section(QLatin1Char('\n'), 0, 0);
    return list;
}

void FakeDialogs::clear()
{
    shown_.clear();
    answers_.clear();
    files_.clear();
    texts_.clear();
}

void FakeDialogs::message(QWidget*, const QString& caption, const QString& text, MsgIcon icon)
{
    shown_.append({QStringLiteral("message"), caption, text, icon});
}

Answer FakeDialogs::ask(QWidget*, const QString& caption, const QString& text, Buttons buttons, MsgIcon icon)
{
    shown_.append({QStringLiteral("ask"), caption, text, icon});
    // Runs before the answer is taken, so timers and queued signals fire as they would under a
    // real modal box.
    if (runEvents_)
        QCoreApplication::processEvents();
    if (answers_.empty()) {
        ADD_FAILURE() << "unscripted question: " << text.toStdString();
        // With nothing scripted, a yes/no question gets No, YesNoDefaultNo included, and any other
        // button set gets Cancel.
        return buttons == Buttons::YesNo || buttons == Buttons::YesNoDefaultNo ? Answer::No : Answer::Cancel;
    }
    const Answer a = answers_.front();
    answers_.pop_front();
    return a;
}

QString FakeDialogs::nextFile(const QString& kind, const QString& caption)
{
    // The kind string tells which chooser asked, and the text stays empty.
    shown_.append({kind, caption, QString(), MsgIcon::None});
    if (files_.empty()) {
        ADD_FAILURE() << "unscripted " << kind.toStdString() << " dialog: " << caption.toStdString();
        return {};
    }
    const QString path = files_.front();
    files_.pop_front();
    return path;
}

QString FakeDialogs::openFile(QWidget*, const QString& caption, const QString&, const QString&)
{
    return nextFile(QStringLiteral("openFile"), caption);
}

QString FakeDialogs::saveFile(QWidget*, const QString& caption, const QString&, const QString&)
{
    return nextFile(QStringLiteral("saveFile"), caption);
}

QString FakeDialogs::chooseFolder(QWidget*, const QString& caption, const QString&)
{
    return nextFile(QStringLiteral("chooseFolder"), caption);
}

bool FakeDialogs::inputText(QWidget*, const QString& caption, const QString& label, QString& value, TextEcho echo)
{
    shown_.append({QStringLiteral("inputText"), caption, label, MsgIcon::None, echo});
    if (texts_.empty()) {
        ADD_FAILURE() << "unscripted text input: " << label.toStdString();
        return false;
    }
    auto [text, ok] = texts_.front();
    texts_.pop_front();
    // A false flag leaves value untouched and returns false, as when the operator cancels.
    if (ok)
        value = text;
    return ok;
}

}  // namespace zq::test
