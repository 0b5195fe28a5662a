/*
 * Runs one typed statement against the open database and appends its text result to the lower box.
 * The keyboard drives it through both an event filter and keyPressEvent: Enter runs and Esc hides.
 * While a statement runs, running_ is valid and blocks a second start. After 300 ms keepPainting
 * puts up a modal stop dialog and pumps events, and stopRequested_ carries a stop back to the
 * statement. Statements are read from UTF-8 or GBK text files and always saved as UTF-8, and the
 * chosen file name is remembered for later saves.
 */
#include "windows/tsql_yj.h"
#include "ui/window_habits.h"

#include "data_module.h"
#include "shell/program_dir.h"
#include "sql_console.h"
#include "shell/save_file.h"
#include "text/gbk.h"
#include "ui/dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace zq {

namespace {
const QString& kTip = HintColonCaption;
const QString kFilter = QStringLiteral("文本文件 (*.txt)");
}  // namespace

TSQL_YJ::TSQL_YJ(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TSQL_YJ"));
    setWindowTitle(QStringLiteral("数据分析工具"));
    resize(686, 424);

    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo2 = new QPlainTextEdit(this);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    // Results are not wrapped and use a fixed-width font, so text columns in them stay lined up.
    Memo2->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo2->setFont(fixed);
    Memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto makeButton = [this](const char* name, const QString& text) {
        QPushButton* b = MakeButton(this, name, text);
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };
    BitBtn1 = makeButton("BitBtn1", QStringLiteral("打 开"));
    BitBtn2 = makeButton("BitBtn2", QStringLiteral("保 存"));
    BitBtn4 = makeButton("BitBtn4", QStringLiteral("删 除"));
    BitBtn3 = makeButton("BitBtn3", QStringLiteral("执 行"));
    BitBtn5 = makeButton("BitBtn5", QStringLiteral("退 出"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // The buttons are laid out in this order, not in the order of their numbers.
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn4, BitBtn3, BitBtn5})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1, 1);
    layout->addWidget(Memo2, 3);
    layout->addLayout(buttons);

    // The 执 行 button BitBtn3 runs the statement through BitBtn6Click.
    connect(BitBtn3, &QPushButton::clicked, this, &TSQL_YJ::BitBtn6Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TSQL_YJ::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TSQL_YJ::BitBtn2Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TSQL_YJ::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &QWidget::hide);

    // Enter anywhere runs the statement; the key itself never reaches the boxes.
    Memo1->installEventFilter(this);
    Memo2->installEventFilter(this);
    // The filter goes on the boxes and every button, because those are what have the focus.
    // keyPressEvent only covers keys that reach the window itself.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->installEventFilter(this);
}

void TSQL_YJ::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Centred on the primary screen at each showing; with no screen the position is left as it is.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

bool TSQL_YJ::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && (watched == Memo1 || watched == Memo2))
        lastFocused_ = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            BitBtn6Click();
            // Returning true consumes the key, so Enter never adds a line break to the statement
            // box.
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            hide();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TSQL_YJ::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        BitBtn6Click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TSQL_YJ::BitBtn6Click()
{
    const QString statement = Memo1->toPlainText();
    if (statement.isEmpty())
        return;
    // With no connection the user sees the same "command wrong" warning as for a bad command.
    if (!dm().connected()) {
        dialogs().message(this, kTip, QStringLiteral("命令有误！"), MsgIcon::Warning);
        return;
    }
    // keepPainting pumps events, so a second Enter or click could come back in here; the valid
    // timer turns that away.
    if (running_.isValid())
        return;  // a statement is still running
    struct Finish {
        QElapsedTimer& clock;
        ~Finish() { clock.invalidate(); }
    } finish{running_};
    running_.start();
    stopRequested_ = false;
    const ConsoleOutcome outcome = RunConsoleStatement(db(), statement, [this] { return keepPainting(); });
    // stopDialog_ is a QPointer, so this is null, and the delete does nothing, when the run ended
    // before 300 ms.
    delete stopDialog_;
    if (!outcome.text.isEmpty()) {
        // Only the new text is added: the box is never set again whole.
        if (!Memo2->document()->isEmpty())
            Memo2->appendPlainText(QString());
        Memo2->appendPlainText(outcome.text);
    }
    if (!outcome.message.isEmpty())
        dialogs().message(this, kTip, outcome.message,
                          outcome.kind == ConsoleOutcome::Error ? MsgIcon::Warning : MsgIcon::Information);
}

bool TSQL_YJ::keepPainting()
{
    // A statement that runs long gets a dialog with which to stop it (its button or
    // Esc); the dialog is modal, so nothing else uses the connection meanwhile.
    if (!stopDialog_ && running_.elapsed() >= 300) {
        stopDialog_ = new QProgressDialog(QStringLiteral("正在执行，请稍候……"), QString(), 0, 0, this);
        stopDialog_->setObjectName(QStringLiteral("StopDialog"));
        auto* stop = new QPushButton(QStringLiteral("停 止"), stopDialog_);
        stop->setObjectName(QStringLiteral("StopButton"));
        stopDialog_->setCancelButton(stop);
        stopDialog_->setWindowTitle(windowTitle());
        stopDialog_->setWindowModality(Qt::ApplicationModal);
        stopDialog_->setMinimumDuration(0);
        connect(stopDialog_, &QProgressDialog::canceled, this, [this] { stopRequested_ = true; });
        stopDialog_->show();
    }
    // Before the dialog exists no events are processed, so nothing can repaint or react during the
    // first 300 ms.
    if (stopDialog_)
        QCoreApplication::processEvents();
    return stopRequested_;
}

void TSQL_YJ::BitBtn1Click()
{
    const QString name = dialogs().openFile(this, QStringLiteral("打开"), ProgramDir(), kFilter);
    if (name.isEmpty())
        return;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        dialogs().message(this, kTip, QStringLiteral("文件无法打开：") + name, MsgIcon::Warning);
        return;
    }
    // Statement files of the shop's older program are in the Chinese code page.
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // A file that is not valid UTF-8 is read again as GBK.
    if (utf8.hasError())
        text = FromGbk(bytes);
    Memo1->setPlainText(text);
    // The remembered name is used by later saves, so saving writes back to the file just opened.
    fileName_ = name;
}

void TSQL_YJ::BitBtn2Click()
{
    // Only the first save asks for a name; after that the remembered file is overwritten.
    if (fileName_.isEmpty()) {
        QString name = dialogs().saveFile(this, QStringLiteral("保存为"), ProgramDir(), kFilter);
        if (name.isEmpty())
            return;
        // A name with no dot gets ".txt": "query" becomes "query.txt".
        if (!name.contains(QLatin1Char('.')))
            name += QStringLiteral(".txt");
        fileName_ = name;
    }
    // Written beside the file and then put in its place: a save that fails half-way
    // (a full disk) leaves the statements saved before as they were.
    QSaveFile file(fileName_);
    // Always written as UTF-8, so a file read as GBK is saved back in UTF-8.
    const QByteArray bytes = Memo1->toPlainText().toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !CommitSaveFile(file))
        dialogs().message(this, kTip, QStringLiteral("文件无法保存：") + fileName_, MsgIcon::Warning);
}

void TSQL_YJ::BitBtn4Click()
{
    // The box that had the focus last (the button click takes the focus away).
    if (lastFocused_ == Memo1 || Memo1->hasFocus())
        Memo1->clear();
    else
        Memo2->clear();
}

}  // namespace zq
