/*
 * Drives a master-data window from a MasterDataConfig: a button bar, an optional filter box and
 * navigator, and a DataGrid bound to one RecordSet opened on the config's query. Edits are written
 * either together by the save button (saveAll) or, in RowByRow mode, on each post through the
 * beforePost hook (storeLeftRow) and after each delete (storeDelete); both end in writePending,
 * which applies the set's pending updates in one transaction. The dirty_ flag, raised by the
 * insert, edit and delete hooks as config_.dirtyOn allows, decides whether closing asks to save.
 * Most actions first call commitEdit on the grid so the typed text reaches the set.
 */
#include "master_data_form.h"

#include "data_module.h"
#include "report/view_dataset.h"
#include "table_print.h"
#include "text_lengths.h"
#include "ui/dialogs.h"
#include "ui/tool_button.h"
#include "ui/window_habits.h"
#include "windows/host_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace zq {

namespace {

const QString& kCaption = HintCaption;
const QString kSaveFailed = QStringLiteral("编码存在重复无法保存，请删除重复后重试");

bool isEmptyCode(const QVariant& v)
{
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

}  // namespace

QString RefusedRowMessage(const QString& codeLabel, const QString& code, const QString& engineText)
{
    QString reason;
    // The engine text is matched loosely: a unique-constraint failure names the code as a
    // duplicate, a not-null failure says it is empty, anything else gets a general message. The
    // raw engine text is always appended on a new line.
    if (engineText.contains(QLatin1String("UNIQUE"), Qt::CaseInsensitive))
        reason = QStringLiteral("%1“%2”已经存在，不能重复！").arg(codeLabel, code);
    else if (engineText.contains(QLatin1String("NOT NULL"), Qt::CaseInsensitive))
        reason = QStringLiteral("%1不能为空！").arg(codeLabel);
    else
        reason = QStringLiteral("当前记录无法保存！");
    return reason + QLatin1Char('\n') + engineText;
}

// ---------------------------------------------------------------- DbNavigator

DbNavigator::DbNavigator(NavigatorButtons buttons, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DBNavigator1"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    struct NavButton {
        const char* name;
        const char* text;
        const char* tip;
        void (DbNavigator::*signal)();
        bool browse;
    };
    const NavButton navButtons[] = {
        {"nbFirst", "|◀", "第一条", &DbNavigator::first, true},
        {"nbPrior", "◀", "上一条", &DbNavigator::prior, true},
        {"nbNext", "▶", "下一条", &DbNavigator::next, true},
        {"nbLast", "▶|", "最后一条", &DbNavigator::last, true},
        {"nbInsert", "+", "新增", &DbNavigator::insert, false},
        {"nbDelete", "−", "删除", &DbNavigator::remove, false},
    };
    for (const NavButton& s : navButtons) {
        // The four browse buttons appear only with NavigatorButtons::Full; insert and delete are
        // made for any value. The form creates no navigator at all for None.
        if (s.browse && buttons != NavigatorButtons::Full)
            continue;
        QToolButton* b = MakeToolButton(this, QString::fromLatin1(s.name), QString::fromUtf8(s.text), layout);
        b->setToolTip(QString::fromUtf8(s.tip));
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumWidth(28);
        // Each button emits the navigator's matching signal; the form connects those signals to
        // its own actions.
        connect(b, &QToolButton::clicked, this, s.signal);
    }
}

QToolButton* DbNavigator::button(const QString& name) const
{
    // Finds a button by the object name given above, such as "nbInsert"; null when that button was
    // not made.
    return findChild<QToolButton*>(name);
}

// ---------------------------------------------------------------- MasterDataForm

MasterDataForm::MasterDataForm(MasterDataConfig config, QWidget* parent) : QWidget(parent), config_(std::move(config))
{
    setObjectName(config_.windowClass);
    setWindowTitle(config_.caption);
    // The set is parented to the form. Order matters: the grid is configured and bound to the set,
    // the hooks are installed, and only then is the query opened.
    rs_ = new RecordSet(this);
    buildUi();
    configureGrid();
    installHooks();
    if (!config_.fixedSize.isEmpty())
        resize(config_.fixedSize);
    else
        resize(800, 500);
    openQuery(config_.sql, config_.params);
}

MasterDataForm::~MasterDataForm()
{
    // The grid and the set outlive this part of the window: nothing may call a hook now.
    delete grid_;
    grid_ = nullptr;
    // Each hook captures this, so each is replaced by an empty function.
    rs_->setBeforeInsert({});
    rs_->setAfterInsert({});
    rs_->setBeforeEdit({});
    rs_->setBeforeDelete({});
    rs_->setBeforePost({});
}

void MasterDataForm::buildUi()
{
    main_ = new QVBoxLayout(this);
    main_->setContentsMargins(2, 2, 2, 2);
    main_->setSpacing(2);

    buttonBar_ = new QHBoxLayout;
    auto* save = MakeToolButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("保存[&S]"), buttonBar_);
    connect(save, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    if (config_.exportButton) {
        auto* exportButton =
            MakeToolButton(this, QStringLiteral("SpeedButton4"), QStringLiteral("导出[&O]"), buttonBar_);
        connect(exportButton, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
    }
    exitButton_ = MakeToolButton(this, QStringLiteral("SpeedButton5"), QStringLiteral("退出[&E]"), buttonBar_);
    connect(exitButton_, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
    buttonBar_->addStretch(1);
    main_->addLayout(buttonBar_);

    filterBar_ = new QHBoxLayout;
    if (!config_.filterFields.isEmpty()) {
        auto* label = new QLabel(QStringLiteral("过滤："), this);
        label->setObjectName(QStringLiteral("Label1"));
        filter_ = new QLineEdit(this);
        filter_->setObjectName(QStringLiteral("Edit1"));
        filter_->setMaximumWidth(200);
        label->setBuddy(filter_);
        filterBar_->addWidget(label);
        filterBar_->addWidget(filter_);
        connect(filter_, &QLineEdit::textChanged, this, &MasterDataForm::Edit1Change);
    }
    if (config_.navigator != NavigatorButtons::None) {
        navigator_ = new DbNavigator(config_.navigator, this);
        filterBar_->addWidget(navigator_);
        connect(navigator_, &DbNavigator::first, this, [this] { navigate(&RecordSet::first); });
        connect(navigator_, &DbNavigator::prior, this, [this] { navigate(&RecordSet::prior); });
        connect(navigator_, &DbNavigator::next, this, [this] { navigate(&RecordSet::next); });
        connect(navigator_, &DbNavigator::last, this, [this] { navigate(&RecordSet::last); });
        connect(navigator_, &DbNavigator::insert, this, &MasterDataForm::appendRow);
        connect(navigator_, &DbNavigator::remove, this, &MasterDataForm::deleteRow);
    }
    filterBar_->addStretch(1);
    main_->addLayout(filterBar_);

    body_ = new QHBoxLayout;
    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("DBGridEh1"));
    body_->addWidget(grid_, 1);
    main_->addLayout(body_, 1);
    // Enter moves focus between the window's widgets, while the grid is set separately to move to
    // its next cell.
    InstallEnterMovesFocus(this);
}

void MasterDataForm::configureGrid()
{
    QStringList fields;
    QList<QPair<QString, QStringList>> groups;
    for (const MasterColumn& c : config_.columns) {
        fields << c.field;
        if (!c.title.isEmpty())
            grid_->setColumnTitle(c.field, c.title);
        if (!c.format.isEmpty())
            grid_->setNumberFormat(c.field, c.format);
        if (c.checkBox)
            grid_->setCheckBoxColumn(c.field);
        if (c.date)
            grid_->setDateColumn(c.field);
        if (c.hidden)
            grid_->setColumnHidden(c.field);
        if (c.readOnly)
            grid_->setColumnReadOnly(c.field);
        if (c.width > 0)
            grid_->setColumnWidth(c.field, c.width);
        if (!c.group.isEmpty()) {
            // Only neighbouring columns of the same group join: groups A, A, B, A give three
            // groups, A, B and A.
            if (groups.isEmpty() || groups.last().first != c.group)
                groups.append({c.group, {}});
            groups.last().second << c.field;
        }
    }
    // The grid receives every field first; groups are laid over them and the set is bound last.
    grid_->setColumns(fields);
    for (const auto& g : groups)
        grid_->setColumnGroup(g.first, g.second);
    grid_->setEnterMovesToNextCell(true);
    grid_->setRecordSet(rs_);
}

void MasterDataForm::installHooks()
{
    // A hook of the window decides; the event then raises the flag when the table says so.
    auto raising = [this](int event) {
        // dirtyOn is a bit mask, so a window may raise the flag on any mix of insert, edit and
        // delete.
        if (config_.dirtyOn & event)
            dirty_ = true;
        return true;
    };
    // Because of the short-circuit, a refusal by the window's hook leaves the flag as it was and
    // the set receives false.
    rs_->setBeforeInsert([this, raising] { return beforeInsert() && raising(DirtyOnInsert); });
    rs_->setAfterInsert([this](int row) { afterInsert(row); });
    rs_->setBeforeEdit([this, raising](int row) { return beforeEdit(row) && raising(DirtyOnEdit); });
    rs_->setBeforeDelete([this, raising](int row) { return beforeDelete(row) && raising(DirtyOnDelete); });
    if (config_.mode == MasterWriteMode::RowByRow)
        rs_->setBeforePost([this](int row) { return storeLeftRow(row); });
    // Typed text longer than its column is refused at once, with the column named.
    for (const MasterColumn& c : config_.columns)
        if (MasterTextLimit(config_.table, c.field) > 0)
            addTextCheck(c.field, {});
}

void MasterDataForm::addTextCheck(const QString& field, RecordSet::TextCheck check)
{
    // Own checks are kept by lower-cased field name so the look-up ignores case; an empty check
    // keeps any own check stored earlier.
    if (check)
        ownChecks_.insert(field.toLower(), std::move(check));
    const QString table = config_.table;
    // Length is tested first and its problem shown; only text that fits reaches the window's own
    // check, and text with no own check is accepted.
    rs_->setTextCheck(field, [this, table, field](int row, const QString& text) {
        const QString problem = TextLengthProblem(table, field, text);
        if (!problem.isEmpty()) {
            dialogs().message(this, kCaption, problem, MsgIcon::Warning);
            return false;
        }
        const auto own = ownChecks_.constFind(field.toLower());
        return own == ownChecks_.constEnd() || own.value()(row, text);
    });
}

void MasterDataForm::insertButton(QAbstractButton* button)
{
    // New buttons go just before the exit button, so exit stays last in the bar.
    buttonBar_->insertWidget(buttonBar_->indexOf(exitButton_), button);
}

void MasterDataForm::openQuery(const QString& sql, const QVariantList& params)
{
    // A failing query is shown as a warning and not rethrown, so the constructor and reload always
    // return.
    try {
        rs_->openQuery(db(), sql, params, config_.table);
    } catch (const DbError& e) {
        dialogs().message(this, kCaption, e.message(), MsgIcon::Warning);
    }
}

bool MasterDataForm::reload(const QString& sql, const QVariantList& params)
{
    // A row that cannot be posted blocks the reload and gives false, so the open edit is not
    // thrown away.
    if (!rs_->post())
        return false;
    // An empty sql reopens the last query; a new one replaces config_.sql and its params for later
    // reloads.
    if (!sql.isEmpty()) {
        config_.sql = sql;
        config_.params = params;
    }
    openQuery(config_.sql, config_.params);
    return true;
}

bool MasterDataForm::mayReload()
{
    grid_->commitEdit();
    // True at once when nothing is dirty; otherwise the question may save through the save button,
    // with its success message.
    return !dirty_ || ConfirmCloseUnsaved(this, [this] { return SpeedButton1Click(); });
}

void MasterDataForm::showEvent(QShowEvent* event)
{
    // FormShow: a window starts clean.
    if (!shown_)
        dirty_ = false;
    shown_ = true;
    QWidget::showEvent(event);
}

QString MasterDataForm::rowProblem(int row) const
{
    // An empty, NULL or blank code is refused before any length check: a code of "  " is reported
    // as missing.
    if (!config_.codeField.isEmpty() && rs_->hasField(config_.codeField) &&
        isEmptyCode(rs_->value(row, config_.codeField)))
        return QStringLiteral("%1不能为空！").arg(MasterColumnLabel(config_.table, config_.codeField));
    return TextLengthProblem(config_.table, *rs_, row);
}

QString MasterDataForm::pendingProblem() const
{
    // Rows the filter hides are written too; the database refuses their duplicates.
    for (int row = 0; row < rs_->rowCount(); ++row) {
        // Unchanged rows are skipped; the first problem in the set's row order is the one
        // reported.
        if (!rs_->isNewRow(row) && !rs_->isModifiedRow(row))
            continue;
        const QString problem = rowProblem(row);
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}

bool MasterDataForm::saveAll(bool quiet)
{
    grid_->commitEdit();
    // A new row nobody typed into is never stored.
    if (rs_->rowState() == RecordSet::RowState::Insert && !rs_->isRowTouched())
        rs_->cancelRow();
    // With saving_ set, storeLeftRow lets the closing post pass without writing a second time.
    saving_ = true;
    bool ok = true;
    QString message = kSaveFailed;
    const QString problem = pendingProblem();
    if (!problem.isEmpty()) {
        ok = false;
        // A length problem is shown as is; any other problem, or a DbError from the write, shows
        // the duplicate-code message.
        if (problem.contains(QStringLiteral("最多只能输入")))
            message = problem;
    } else {
        try {
            writePending();
        } catch (const DbError&) {
            ok = false;
        }
    }
    // Runs only when the write succeeded.
    if (ok)
        ok = rs_->post();  // ends the row's edit; nothing is left to write
    saving_ = false;
    if (!ok) {
        dialogs().message(this, kCaption, message, MsgIcon::Warning);
        return false;
    }
    dirty_ = false;
    if (!quiet)
        dialogs().message(this, kCaption, QStringLiteral("保存成功！"), MsgIcon::Information);
    afterSave();
    return true;
}

void MasterDataForm::writePending()
{
    Transaction t(db());
    rs_->applyUpdates(db());
    t.commit();
    afterWrite();
}

bool MasterDataForm::storeLeftRow(int row)
{
    if (saving_)
        return true;  // the save writes it and tells its own failure
    // Problems are shown before any write, so a refused row leaves the database untouched.
    const QString problem = rowProblem(row);
    if (!problem.isEmpty()) {
        dialogs().message(this, kCaption, problem, MsgIcon::Warning);
        return false;
    }
    try {
        writePending();
        // Row by row, a stored row leaves nothing unsaved: the close question has nothing to ask.
        dirty_ = false;
        return true;
    } catch (const DbError& e) {
        QString code;
        // Without the code field in the set the message carries an empty code.
        if (rs_->hasField(config_.codeField))
            code = rs_->value(row, config_.codeField).toString();
        dialogs().message(this, kCaption,
                          RefusedRowMessage(MasterColumnLabel(config_.table, config_.codeField), code, e.message()),
                          MsgIcon::Warning);
        return false;
    }
}

void MasterDataForm::storeDelete()
{
    // Only RowByRow windows write a delete at once; the others keep it pending for the save.
    if (config_.mode != MasterWriteMode::RowByRow || !rs_->hasPendingUpdates())
        return;
    try {
        writePending();
        // The flag is cleared only when no row is in edit, since that row's changes are not yet
        // stored.
        if (!rs_->isEditing())
            dirty_ = false;
    } catch (const DbError& e) {
        // On failure all pending updates are dropped from the set before the error is shown.
        rs_->cancelUpdates();
        dialogs().message(this, kCaption, QStringLiteral("删除失败！\n") + e.message(), MsgIcon::Warning);
    }
}

void MasterDataForm::navigate(void (RecordSet::*move)())
{
    // The typed cell reaches the set before the set moves.
    grid_->commitEdit();
    (rs_->*move)();
}

void MasterDataForm::appendRow()
{
    grid_->commitEdit();
    const int row = rs_->append();
    // A negative row means the set refused the append, for example when the beforeInsert hook
    // returned false.
    if (row < 0)
        return;
    // Focus goes to the first visible, editable column of the new row; with none the current cell
    // stays.
    for (const MasterColumn& c : config_.columns)
        if (!c.hidden && !c.readOnly) {
            grid_->setCurrentCell(row, c.field);
            break;
        }
    grid_->view()->setFocus();
}

void MasterDataForm::deleteRow()
{
    if (rs_->currentRow() < 0)
        return;
    // The edit is cancelled rather than committed, so text typed into the row about to go is not
    // posted first.
    grid_->cancelEdit();
    if (rs_->deleteCurrent())
        storeDelete();
}

bool MasterDataForm::SpeedButton1Click()
{
    return saveAll(false);
}

void MasterDataForm::SpeedButton4Click()
{
    grid_->commitEdit();
    // Exports what the grid's view shows, so its filter and columns apply.
    ExportDataSetToExcel(*report::ViewDataSet(*grid_->view()), windowTitle(), QStringLiteral("黑体"), 18, this);
}

void MasterDataForm::SpeedButton5Click()
{
    CloseHostWindow(this);
}

void MasterDataForm::Edit1Change(const QString& text)
{
    grid_->commitEdit();
    // Filters over config_.filterFields on text they contain; hidden rows are still written by the
    // save.
    rs_->setContainsFilter(config_.filterFields, text);
}

void MasterDataForm::closeEvent(QCloseEvent* event)
{
    grid_->commitEdit();
    if (dirty_) {
        // Closing saves quietly, without the success message; a declined or failed save keeps the
        // window open.
        if (!ConfirmCloseUnsaved(this, [this] { return saveAll(true); })) {
            event->ignore();
            return;
        }
    }
    // What was not saved goes with the window; the row still in edit is not stored.
    if (!IsCloseQuery(event) && rs_->isEditing())
        rs_->cancelRow();
    event->accept();
}

}  // namespace zq
