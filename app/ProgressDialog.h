#pragma once
// The progress of a conversion job in a dialog over the main window: files
// read, then pages written, with a cancel button. The dialog appears only
// when the job runs longer than a moment; while it is up the window repaints
// and the rest of it takes no input.

#include "app/ConversionJob.h"

#include <QProgressDialog>

class TJobProgressDialog final : public TJobProgress {
public:
    // `delay` in milliseconds before the dialog shows (0 shows it at the first step).
    TJobProgressDialog(QWidget* window, int delay);

    bool Progress(TJobStage stage, int done, int total) override;

    QProgressDialog& Dialog() { return Box; }

private:
    QProgressDialog Box;
    int Files = 0; // files of the job, counted once reading has begun
};
