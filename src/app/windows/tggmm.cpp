/*
 * Lets the logged-in operator change their own password. The constructor builds three masked boxes
 * and two buttons. Each showing puts the operator's name in the title and empties the boxes. 确 定
 * checks the old password, then that the new one is not empty, then that it matches the repeat.
 * Only then does it store the new password and drop the remembered login. Any database error on
 * that path is shown as an error message.
 */
#include "windows/tggmm.h"

#include "data_module.h"
#include "login_token.h"
#include "ui/dialogs.h"
#include "ui/window_habits.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zq {

namespace {
const QString& Caption = HintColonCaption;
}

Tggmm::Tggmm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ggmm"));
    setWindowTitle(QStringLiteral("修改密码"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    resize(300, 170);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Pointers to the three members let one loop create, name and lay out every password box and
    // store it in its field.
    const struct {
        QLineEdit** box;
        const char* name;
        const char* label;
    } boxes[] = {
        {&LabeledEdit_OLD, "LabeledEdit_OLD", "原 密 码："},
        {&LabeledEdit_NEW, "LabeledEdit_NEW", "新 密 码："},
        {&LabeledEdit_V, "LabeledEdit_V", "重新输入："},
    };
    for (const auto& b : boxes) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(b.name));
        edit->setEchoMode(QLineEdit::Password);
        form->addRow(QString::fromUtf8(b.label), edit);
        *b.box = edit;
    }
    layout->addLayout(form);
    BitBtn1 = MakeButton(this, "BitBtn1", QStringLiteral("确 定"));
    BitBtn2 = MakeButton(this, "BitBtn2", QStringLiteral("退 出"));
    layout->addLayout(ButtonRow({BitBtn1, BitBtn2}));
    connect(BitBtn1, &QPushButton::clicked, this, &Tggmm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tggmm::BitBtn2Click);
}

void Tggmm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The title is set at each showing, not in the constructor, so it follows whoever is logged in
    // at that moment.
    setWindowTitle(QStringLiteral("修改密码 :") + dm().login.CurrentUserName);
    // Passwords typed at an earlier showing never wait in the boxes for the next person.
    for (QLineEdit* box : {LabeledEdit_OLD, LabeledEdit_NEW, LabeledEdit_V})
        box->clear();
    LabeledEdit_OLD->setFocus();
}

void Tggmm::BitBtn1Click()
{
    const QString code = dm().login.CurrentUserCode;
    try {
        QString loginName;
        // The old password is checked first, so a wrong one is reported even when the new boxes
        // are empty. The call also fills loginName, which is needed further down to forget the
        // remembered login.
        if (!CheckOperatorPassword(db(), code, LabeledEdit_OLD->text(), &loginName)) {
            dialogs().message(this, Caption, QStringLiteral("原密码错！"));
            return;
        }
        if (LabeledEdit_NEW->text().isEmpty()) {
            dialogs().message(this, Caption, QStringLiteral("新密码不能为空！"));
            return;
        }
        if (LabeledEdit_NEW->text() != LabeledEdit_V->text()) {
            dialogs().message(this, Caption, QStringLiteral("新密码与验证密码不一致！"));
            return;
        }
        // A new password also ends the remembered login made with the old one.
        SetOperatorPassword(db(), code, LabeledEdit_NEW->text());
        // Runs only after the new password has been written, so a failed write leaves the
        // remembered login in place.
        ForgetRememberedLogin(loginName);
        dialogs().message(this, Caption, QStringLiteral("密码修改成功！"));
    } catch (const DbError& e) {
        dialogs().message(this, Caption, e.message(), MsgIcon::Error);
    }
}

void Tggmm::BitBtn2Click()
{
    close();
}

}  // namespace zq
