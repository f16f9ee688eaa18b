#include "app/ProgressDialog.h"

#include "app/AppInfo.h"

namespace {

QString StepText(TJobStage stage, int done, int total) {
    const char* what =
        stage == TJobStage::jsReading ? "画像を読み込んでいます" : "PDF を書き出しています";
    return QString::fromUtf8("%1 (%2 / %3)").arg(QString::fromUtf8(what)).arg(done).arg(total);
}

} // namespace

TJobProgressDialog::TJobProgressDialog(QWidget* window, int delay)
    : Box(QString(), QString::fromUtf8("キャンセル"), 0, 1, window) {
    Box.setWindowTitle(AppInfo::Title);
    Box.setWindowModality(Qt::WindowModal);
    Box.setMinimumDuration(delay);
    Box.setAutoClose(false);
    Box.setAutoReset(false);
    Box.setMinimumWidth(320);
}

bool TJobProgressDialog::Progress(TJobStage stage, int done, int total) {
    // One bar for both stages: the files, then the pages.
    if (stage == TJobStage::jsReading) {
        Files = total;
        Box.setMaximum(2 * total);
    } else {
        Box.setMaximum(Files + total);
    }
    Box.setLabelText(StepText(stage, done, total));
    // A modal dialog lets the window repaint here, and hears the cancel button.
    Box.setValue(stage == TJobStage::jsReading ? done : Files + done);
    return !Box.wasCanceled();
}
