#pragma once
// Keeps the printed reports and, on a virtual display, pictures the preview as the
// operator sees it (beside the main window's picture, "-preview" added to the name
// given by ZELQUA_TEST_SHOT).
#include "report/report_output.h"
#include "report/report_preview.h"
#include "support/main_window_harness.h"

#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

namespace zq::test {

class PreviewPicture : public report::RecordingReportOutput {
public:
    bool preview(const report::ReportDocument& doc, const QString& caption, QWidget* parent) override
    {
        const bool printed = RecordingReportOutput::preview(doc, caption, parent);
        const QString shot = qEnvironmentVariable("ZELQUA_TEST_SHOT");
        if (shot.isEmpty())
            return printed;
        report::ReportPreview window(doc, parent);
        window.setWindowTitle(caption);
        window.resize(900, 640);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QFileInfo file(shot);
        SaveWindowPicture(window, file.path() + QLatin1Char('/') + file.completeBaseName() +
                                      QStringLiteral("-preview.png"));
        return printed;
    }
};

}  // namespace zq::test
