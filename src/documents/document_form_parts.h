#pragma once
// What the document shape's files share (document_form.cpp, its store, approval,
// lines and print parts): the message caption, the money-box mark and the error
// texts. Included by those files only.
#include "ui/dialogs.h"

#include <QString>
#include <exception>

namespace zq::document_form_parts {

inline const QString& Caption = HintCaption;

// A bound box that shows its money column with two decimals.
inline const char* const kShownAsMoney = "zqShownAsMoney";

inline QString errorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// Messages of a failed business action: the action's own text, then the reason.
inline QString withReason(const QString& text, const std::exception& e)
{
    const QString reason = errorText(e);
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + reason;
}

}  // namespace zq::document_form_parts
