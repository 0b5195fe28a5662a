// Small shell services: the clock, the one-copy guard and the scripted dialogs of the tests.
#include "shell/clock.h"
#include "shell/single_instance.h"
#include "support/fake_dialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace zq::test {

TEST(Clock, SystemClockUntilAnotherIsInstalled)
{
    // The date is read before and after the call to today(), so the range check still holds if
    // midnight passes between the two reads.
    const QDate before = QDate::currentDate();
    const QDate today = Clock::instance().today();
    EXPECT_TRUE(today >= before && today <= QDate::currentDate());

    FixedClock fixed(QDateTime(QDate(2026, 2, 28), QTime(23, 59, 30)));
    Clock::setInstance(&fixed);
    EXPECT_EQ(Clock::instance().today(), QDate(2026, 2, 28));
    EXPECT_EQ(Clock::instance().now(), QDateTime(QDate(2026, 2, 28), QTime(23, 59, 30)));
    // Moving the fixed time past midnight into the next month shows that instance() reads the
    // installed FixedClock live, not a time taken when it was installed.
    fixed.set(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    EXPECT_EQ(Clock::instance().today(), QDate(2026, 3, 1));

    // Passing nullptr must bring back a system clock. The fixed clock is a local object, and the
    // address check shows instance() hands out the installed object itself, so leaving it
    // installed would leave later tests pointing at a dead object.
    Clock::setInstance(nullptr);
    EXPECT_NE(&Clock::instance(), &fixed);
    EXPECT_GE(Clock::instance().today(), before);
}

namespace {
// A fresh UUID after a fixed prefix gives each guard its own title, so guards from other tests or
// earlier runs do not collide with this one.
QString uniqueTitle()
{
    return QStringLiteral("婚纱服装租赁管理系统 ") + QUuid::createUuid().toString();
}
}  // namespace

// In one process, a second guard with the same title reports acquired() false while the first
// lives. A different title is unaffected, and destroying the first guard frees the title again.
TEST(SingleInstanceGuard, SecondGuardInTheSameProcessIsRefused)
{
    const QString title = uniqueTitle();
    auto first = std::make_unique<SingleInstanceGuard>(title);
    ASSERT_TRUE(first->acquired());
    // The refused guard is a temporary; acquired() is read before it is destroyed at the end of
    // the statement.
    EXPECT_FALSE(SingleInstanceGuard(title).acquired());
    EXPECT_TRUE(SingleInstanceGuard(uniqueTitle()).acquired());  // another program

    first.reset();  // the first copy ends
    EXPECT_TRUE(SingleInstanceGuard(title).acquired());
}

// Both XDG_RUNTIME_DIR and TMPDIR are pointed at a plain file, so no lock can be created under
// either. The guard is still expected to report acquired() true, so the program starts anyway.
TEST(SingleInstanceGuard, AFolderWhereNoLockCanBeMadeDoesNotStopTheProgram)
{
    QTemporaryDir dir;
    const QString notAFolder = dir.filePath(QStringLiteral("file"));
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // For each variable, both its value and whether it was set at all are saved, because an unset
    // variable is restored with qunsetenv and a set one with qputenv.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    const QByteArray tmp = qgetenv("TMPDIR");
    const bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    qputenv("XDG_RUNTIME_DIR", notAFolder.toUtf8());
    qputenv("TMPDIR", notAFolder.toUtf8());
    const bool acquired = SingleInstanceGuard(uniqueTitle()).acquired();
    // The environment is restored as soon as the guard has been built, before any further check
    // runs.
    hadRuntime ? qputenv("XDG_RUNTIME_DIR", runtime) : qunsetenv("XDG_RUNTIME_DIR");
    hadTmp ? qputenv("TMPDIR", tmp) : qunsetenv("TMPDIR");
    EXPECT_TRUE(acquired);
}

// Two pipes keep the processes in step. The child reports whether it got the lock, blocks until
// the parent sends a byte, then calls _exit. The parent expects refusal while the child lives and
// success once waitpid has reaped it.
TEST(SingleInstanceGuard, ACopyInAnotherProcessHoldsTheLockUntilItDies)
{
    const QString title = uniqueTitle();
    int toParent[2];
    int toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The other copy: take the lock, report, wait for the word, then end
        // abruptly (no destructor runs, as after a crash).
        ::close(toParent[0]);
        ::close(toChild[1]);
        SingleInstanceGuard held(title);
        // The child's acquired() result crosses the pipe as the character '1' or '0', because
        // gtest checks made in the child never reach the parent's report.
        const char state = held.acquired() ? '1' : '0';
        (void)!::write(toParent[1], &state, 1);
        char word;
        (void)!::read(toChild[0], &word, 1);
        ::_exit(0);
    }
    ::close(toParent[1]);
    ::close(toChild[0]);
    char state = 0;
    // Blocking on this read makes the parent wait until the child really holds the lock before it
    // tests for refusal.
    ASSERT_EQ(::read(toParent[0], &state, 1), 1);
    EXPECT_EQ(state, '1');

    // Refused because the child process still holds the lock.
    EXPECT_FALSE(SingleInstanceGuard(title).acquired());

    // Any byte wakes the child from its blocking read so that it exits.
    const char word = 'x';
    (void)!::write(toChild[1], &word, 1);
    int status = 0;
    // waitpid returns only once the child is gone, so the takeover check that follows sees a dead
    // holder.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(toParent[0]);
    ::close(toChild[1]);
    // The lock of a copy that is gone is taken over.
    EXPECT_TRUE(SingleInstanceGuard(title).acquired());
}

// FakeDialogs makes itself Dialogs::instance() for its lifetime; once it goes out of scope, the
// instance is a QtDialogs again.
TEST(FakeDialogs, InstallsItselfAndRestoresTheQtDialogs)
{
    {
        FakeDialogs fake;
        EXPECT_EQ(&Dialogs::instance(), &fake);
    }
    EXPECT_NE(dynamic_cast<QtDialogs*>(&Dialogs::instance()), nullptr);
}

// Scripted answers are consumed first in, first out. Every message and question is recorded in
// shown() with its kind, caption, text and icon.
TEST(FakeDialogs, RecordsMessagesAndAnswersQuestionsInOrder)
{
    FakeDialogs fake;
    dialogs().message(nullptr, QStringLiteral("提示："), QStringLiteral("保存成功！"), MsgIcon::Information);
    fake.answer(Answer::Yes);
    fake.answer(Answer::Cancel);
    EXPECT_EQ(dialogs().ask(nullptr, QStringLiteral("确认"), QStringLiteral("是否保存？")), Answer::Yes);
    EXPECT_EQ(dialogs().ask(nullptr, QStringLiteral("确认"), QStringLiteral("是否退出？"), Buttons::YesNoCancel,
                            MsgIcon::Warning),
              Answer::Cancel);

    ASSERT_EQ(fake.shown().size(), 3);
    EXPECT_EQ(fake.shown()[0].kind, QStringLiteral("message"));
    EXPECT_EQ(fake.shown()[0].caption, QStringLiteral("提示："));
    EXPECT_EQ(fake.shown()[0].icon, MsgIcon::Information);
    EXPECT_EQ(fake.shown()[1].kind, QStringLiteral("ask"));
    // An ask() call made without an icon argument is recorded with MsgIcon::Question.
    EXPECT_EQ(fake.shown()[1].icon, MsgIcon::Question);
    EXPECT_EQ(fake.shown()[2].icon, MsgIcon::Warning);
    EXPECT_EQ(fake.texts(), (QStringList{QStringLiteral("保存成功！"), QStringLiteral("是否保存？"), QStringLiteral("是否退出？")}));
    EXPECT_TRUE(fake.saw(QStringLiteral("是否保存？")));
    // saw() matches a whole text only; a prefix of it does not count.
    EXPECT_FALSE(fake.saw(QStringLiteral("是否")));
    EXPECT_EQ(fake.lastText(), QStringLiteral("是否退出？"));

    fake.answer(Answer::No);
    // clear() empties both the record and the queue of answers, so the queued No is gone.
    fake.clear();
    EXPECT_TRUE(fake.shown().isEmpty());
    EXPECT_EQ(fake.lastText(), QString());
    // clear() also dropped the unused answer.
    EXPECT_NONFATAL_FAILURE(dialogs().ask(nullptr, QString(), QStringLiteral("还有吗？")), "unscripted question");
}

// A question with no scripted answer raises a non-fatal gtest failure and returns the negative
// button of its set: No for YesNo, Cancel for OkCancel. Both questions are still recorded.
TEST(FakeDialogs, AnUnscriptedQuestionFailsTheTestAndIsAnsweredNegatively)
{
    FakeDialogs fake;
    Answer answer = Answer::Yes;
    EXPECT_NONFATAL_FAILURE(answer = dialogs().ask(nullptr, QString(), QStringLiteral("删除？"), Buttons::YesNo),
                            "unscripted question");
    EXPECT_EQ(answer, Answer::No);
    EXPECT_NONFATAL_FAILURE(answer = dialogs().ask(nullptr, QString(), QStringLiteral("继续？"), Buttons::OkCancel),
                            "unscripted question");
    EXPECT_EQ(answer, Answer::Cancel);
    EXPECT_EQ(fake.shown().size(), 2);
}

// openFile, saveFile and chooseFolder take paths from one queue filled by answerFile, in call
// order. answerText queues a text together with an accepted flag. Unscripted calls fail the test
// non-fatally and return an empty path or false.
TEST(FakeDialogs, FileFolderAndTextDialogsFollowTheScript)
{
    FakeDialogs fake;
    fake.answerFile(QStringLiteral("/tmp/in.xlsx"));
    fake.answerFile(QStringLiteral("/tmp/out.xlsx"));
    fake.answerFile(QStringLiteral("/tmp/backup"));
    EXPECT_EQ(dialogs().openFile(nullptr, QStringLiteral("打开"), QString(), QString()), QStringLiteral("/tmp/in.xlsx"));
    EXPECT_EQ(dialogs().saveFile(nullptr, QStringLiteral("保存"), QString(), QString()), QStringLiteral("/tmp/out.xlsx"));
    EXPECT_EQ(dialogs().chooseFolder(nullptr, QStringLiteral("目录"), QString()), QStringLiteral("/tmp/backup"));
    QString path = QStringLiteral("unchanged");
    EXPECT_NONFATAL_FAILURE(path = dialogs().openFile(nullptr, QStringLiteral("再打开"), QString(), QString()),
                            "unscripted openFile dialog");
    EXPECT_EQ(path, QString());

    fake.answerText(QStringLiteral("新名称"));
    // Passing false scripts a cancelled input: inputText returns false and does not write the text
    // into value.
    fake.answerText(QStringLiteral("ignored"), false);
    QString value = QStringLiteral("old");
    EXPECT_TRUE(dialogs().inputText(nullptr, QStringLiteral("输入"), QStringLiteral("名称"), value));
    EXPECT_EQ(value, QStringLiteral("新名称"));
    EXPECT_FALSE(dialogs().inputText(nullptr, QStringLiteral("输入"), QStringLiteral("名称"), value));
    EXPECT_EQ(value, QStringLiteral("新名称"));  // a cancelled input leaves the value alone
    bool ok = true;
    EXPECT_NONFATAL_FAILURE(ok = dialogs().inputText(nullptr, QString(), QStringLiteral("再输入"), value),
                            "unscripted text input");
    EXPECT_FALSE(ok);

    QStringList kinds;
    for (const ShownDialog& d : fake.shown())
        kinds << d.kind;
    // Refused and cancelled dialogs are recorded too, so seven calls give seven entries.
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("openFile"), QStringLiteral("saveFile"), QStringLiteral("chooseFolder"),
                                  QStringLiteral("openFile"), QStringLiteral("inputText"), QStringLiteral("inputText"),
                                  QStringLiteral("inputText")}));
    EXPECT_EQ(fake.shown()[0].caption, QStringLiteral("打开"));
    // For inputText, the recorded text is the prompt label, not the value that was entered.
    EXPECT_EQ(fake.shown()[4].text, QStringLiteral("名称"));
}

}  // namespace zq::test
