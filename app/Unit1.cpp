/*
 * Builds the main window's widgets in code, wires each signal or callback to a handler method, and
 * turns the image list's answers (TListUpdate) into list refreshes, selections and previews
 * through Apply. Construction runs in a fixed order: widgets, then wiring, then loading settings,
 * so the check boxes' signals already reach their handlers when FormCreate sets them. Files join
 * the list from the command-line arguments on the first activation, or from drops on the window.
 * The create button runs the conversion job, which writes a PDF beside the first file. That PDF
 * can then be dragged out from Panel2 and, if chosen, opened. The Updating flag keeps program-made
 * list changes from firing the selection handler, and JobRunning keeps the window open while a job
 * runs.
 */
#include "app/Unit1.h"

#include "app/AppIcon.h"
#include "app/AppInfo.h"
#include "app/ConversionJob.h"
#include "app/DropSource.h"
#include "app/ErrorReport.h"
#include "app/NewCtrls.h"
#include "app/Preview.h"
#include "app/ProgressDialog.h"
#include "app/ShellServices.h"
#include "platform/SafeText.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QToolButton>

#include <cstdlib>

namespace {

// Side of the square the preview picture is fitted into: passed to LoadPreviewPicture and used as
// Image1's first size.
constexpr int kPreviewBox = 200;
// Pixels the pointer must travel along either axis, from the press on Panel2, before a drag-out
// starts.
constexpr int kDragThreshold = 10;
constexpr int kListItemHeight = 12;
// Headline for the job's skipped files; the two texts below head the no-PDF error and the list of
// files that end early.
constexpr const char* kFilesLeftOut = "次のファイルは読み込めないため、PDF に入れませんでした。";
constexpr const char* kNoPdfWritten = "読み込めるファイルがないため、PDF を作成しませんでした。";
constexpr const char* kFilesIncomplete =
    "次のファイルは途中で切れているため、届いた部分だけが表示されます。";

// One message for the files a job left out: the headline, then each file with its reason.
std::string LeftOutMessage(const char* headline, const std::vector<TLeftOutFile>& files) {
    // For two files the text is "headline", a blank line, then "pathA", "    reasonA", "pathB", "
    // reasonB", each on its own line.
    std::string text = headline;
    text += "\n";
    for (const auto& file : files)
        text +=
            "\n" + ShownSafely(file.Path) + "\n    " + WithNameShownSafely(file.Reason, file.Path);
    return text;
}

// What the user hears after a job: the files left out, then the files put in
// although they end early.
std::string JobNotice(const std::vector<TLeftOutFile>& leftOut,
                      const std::vector<std::string>& incomplete) {
    // Stays empty when nothing was left out and nothing is incomplete, so CreatePdf shows no
    // notice at all.
    std::string text;
    if (!leftOut.empty()) text = LeftOutMessage(kFilesLeftOut, leftOut);
    if (incomplete.empty()) return text;
    // A blank line separates the two parts only when both are present.
    if (!text.empty()) text += "\n\n";
    text += kFilesIncomplete;
    text += "\n";
    for (const auto& file : incomplete)
        text += "\n" + ShownSafely(file);
    return text;
}

// The busy cursor while the job runs; the window does not respond until it ends.
class TWaitCursor {
public:
    // The arrow stays usable: a long job's cancel button must be clickable.
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::BusyCursor); }
    // Runs on every way out of CreatePdf's inner block, including the cancel return and the
    // rethrown error, so the busy cursor never stays behind.
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    // No copies: each copy's destructor would restore the override once more.
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}
// File names are bytes in the system's file-name encoding, so they are decoded that way rather
// than as UTF-8.
QString FromLocal(const std::string& bytes) {
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

QFont WindowFont() {
    QFont font;
    // The first family found on the system is used; the others are fallbacks.
    font.setFamilies({Text("ＭＳ Ｐゴシック"), "MS PGothic", "IPAPGothic", "IPAGothic"});
    font.setPixelSize(12);
    return font;
}

// A label's font: navy and underlined for the links of the About page.
void StyleLabel(QLabel* label, int pixelSize, bool bold, bool link) {
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setUnderline(link);
    label->setFont(font);
    if (link) {
        QPalette palette = label->palette();
        // Navy: red 0, green 0, blue 0x80.
        palette.setColor(QPalette::WindowText, QColor(0, 0, 0x80));
        label->setPalette(palette);
    }
    // Labels size themselves to their caption from their top-left corner.
    label->adjustSize();
}

} // namespace

bool DragOutGesture(QPoint dragStart, const TShiftState& shift, int x, int y) {
    // x of -1 is DragStart's starting value: no press has been recorded on Panel2 yet.
    if (dragStart.x() == -1) return false;
    // Exact comparison: Left with Shift or Ctrl held, or both buttons, does not start a drag.
    if (shift != TShiftState{ssLeft} && shift != TShiftState{ssRight}) return false;
    // Press at (5,5): a move to (14,5) is 9 pixels and does nothing; (15,5) reaches 10 and starts
    // the drag.
    return std::abs(dragStart.x() - x) >= kDragThreshold ||
           std::abs(dragStart.y() - y) >= kDragThreshold;
}

TForm1::TForm1(TShellServices& shell, std::string settingsFile, std::vector<std::string> arguments,
               QWidget* parent)
    : QWidget(parent), Settings(std::move(settingsFile)), Shell(shell),
      Arguments(std::move(arguments)) {
    // The handlers must be connected before FormCreate, whose setChecked calls emit toggled and so
    // run CheckBox1Click and CheckBox2Click, which store the values again as 0 or 1.
    CreateComponents();
    WireHandlers();
    FormCreate();
}

TForm1::~TForm1() = default;

QToolButton* TForm1::MakeSpeedButton(QWidget* parent, const char* caption, QRect geometry) {
    auto* button = new QToolButton(parent);
    button->setText(Text(caption));
    button->setAutoRaise(true);
    button->setGeometry(geometry);
    return button;
}

void TForm1::CreateComponents() {
    setWindowTitle(AppInfo::Title);
    setWindowIcon(MakeAppIcon());
    setFont(WindowFont());
    // Fixed size, because every page and button below is placed at absolute coordinates.
    setFixedSize(490, 292);

    PageControl1 = new QTabWidget(this);
    PageControl1->setGeometry(0, 0, 489, 233);
    CreateEditPage();
    CreateSettingsPage();
    CreateAboutPage();

    Panel2 = new TPanel(Text("作成後ここからドラッグ"), this);
    Panel2->setGeometry(8, 244, 233, 41);
    SpeedButton1 = MakeSpeedButton(this, "作成", {351, 252, 121, 33});

    FileDrop1 = std::make_unique<TFileDrop>(this);
    DropFileSource1 = std::make_unique<TDropFileSource>(Shell);
    DropFileSource1->Dragtypes = {dtCopy};
    DropFileSource1->ShowImage = false;
    DropFileSource1->ImageIndex = 0;
    DropFileSource1->ImageHotSpotX = 16;
    DropFileSource1->ImageHotSpotY = 16;
    Job = std::make_unique<TConversionJob>();
}

void TForm1::CreateEditPage() {
    TabSheet1 = new QWidget;
    PageControl1->addTab(TabSheet1, Text("編集"));
    ListBox1 = new QListWidget(TabSheet1);
    // All rows share one height, so the view need not measure each one.
    ListBox1->setUniformItemSizes(true);
    // Entries are put in order by dragging them within the list; files dragged
    // in from outside still reach the window's drop target.
    ListBox1->setDragDropMode(QAbstractItemView::InternalMove);
    ListBox1->setDefaultDropAction(Qt::MoveAction);
    // Right-clicks emit customContextMenuRequested, which WireHandlers answers with PopupMenu1.
    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    Label4 = new TLabel(Text(ListSummary(0, 0).c_str()), TabSheet1);
    Label4->setContentsMargins(4, 1, 4, 1);
    PopupMenu1 = new QMenu(this);
    MenuItem1 = PopupMenu1->addAction(Text("ファイル名で並べ替え"));
    // Fixed width 288 holds the 200-pixel preview at x 1 and the button column at x 216 to 281.
    Panel1 = new TPanel(QString(), TabSheet1);
    Panel1->setFixedWidth(288);
    auto* listColumn = new QVBoxLayout;
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    listColumn->addWidget(ListBox1, 1);
    listColumn->addWidget(Label4);
    auto* layout = new QHBoxLayout(TabSheet1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(listColumn, 1);
    layout->addWidget(Panel1);

    Image1 = new TImage(Panel1);
    Image1->setGeometry(1, 1, kPreviewBox, kPreviewBox);
    SpeedButton6 = MakeSpeedButton(Panel1, "戻る", {216, 8, 65, 25});
    SpeedButton7 = MakeSpeedButton(Panel1, "進む", {216, 40, 65, 25});
    SpeedButton2 = MakeSpeedButton(Panel1, "上へ", {216, 80, 65, 25});
    SpeedButton3 = MakeSpeedButton(Panel1, "下へ", {216, 112, 65, 25});
    SpeedButton4 = MakeSpeedButton(Panel1, "削除", {216, 144, 65, 25});
    SpeedButton5 = MakeSpeedButton(Panel1, "クリア", {216, 176, 65, 25});
}

void TForm1::CreateSettingsPage() {
    TabSheet2 = new QWidget;
    PageControl1->addTab(TabSheet2, Text("設定"));
    CheckBox1 = new QCheckBox(Text("関連付けされたアプリケーションを起動する"), TabSheet2);
    CheckBox1->setGeometry(16, 16, 249, 17);
    CheckBox2 = new QCheckBox(Text("写真の向きを自動で補正する"), TabSheet2);
    CheckBox2->setGeometry(16, 40, 249, 17);
}

void TForm1::CreateAboutPage() {
    TabSheet3 = new QWidget;
    PageControl1->addTab(TabSheet3, Text("Ａｂｏｕｔ"));
    Label1 = new TLabel(AppInfo::MakerName, TabSheet3);
    Label1->move(24, 16);
    StyleLabel(Label1, 13, true, true);
    Label2 = new TLabel(QString::fromStdString(AppInfo::SupportEmail()), TabSheet3);
    Label2->move(24, 40);
    StyleLabel(Label2, 12, false, true);
    Label3 = new TLabel(Text("2004 Ver0.11"), TabSheet3);
    Label3->move(390, 176);
    StyleLabel(Label3, 12, true, false);
}

void TForm1::WireHandlers() {
    // Each button click calls its handler through a member pointer, inside Guarded.
    const auto on = [this](QToolButton* button, void (TForm1::*handler)()) {
        connect(button, &QToolButton::clicked, this,
                [this, handler] { Guarded([&] { (this->*handler)(); }); });
    };
    on(SpeedButton1, &TForm1::SpeedButton1Click);
    on(SpeedButton2, &TForm1::SpeedButton2Click);
    on(SpeedButton3, &TForm1::SpeedButton3Click);
    on(SpeedButton4, &TForm1::SpeedButton4Click);
    on(SpeedButton5, &TForm1::SpeedButton5Click);
    on(SpeedButton6, &TForm1::SpeedButton6Click);
    on(SpeedButton7, &TForm1::SpeedButton7Click);
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] {
        // RefreshList and SelectItem set Updating while they change rows, so only the user's own
        // selections reach ListBox1Click.
        if (!Updating) Guarded([this] { ListBox1Click(); });
    });
    connect(ListBox1->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int start, int, const QModelIndex&, int row) {
                // `row` counts before the entry was taken out.
                Guarded([&] { ListBox1Moved(start, row > start ? row - 1 : row); });
            });
    // Key presses on the list reach eventFilter first, so the shortcuts can take them before the
    // list does.
    ListBox1->installEventFilter(this);
    connect(ListBox1, &QWidget::customContextMenuRequested, this, [this](QPoint point) {
        // Sorting is offered only when there are at least two entries.
        MenuItem1->setEnabled(ListBox1->count() > 1);
        PopupMenu1->popup(ListBox1->viewport()->mapToGlobal(point));
    });
    connect(MenuItem1, &QAction::triggered, this,
            [this] { Guarded([this] { MenuItem1Click(); }); });
    connect(CheckBox1, &QCheckBox::toggled, this,
            [this] { Guarded([this] { CheckBox1Click(); }); });
    connect(CheckBox2, &QCheckBox::toggled, this,
            [this] { Guarded([this] { CheckBox2Click(); }); });
    Image1->OnDblClick = [this] { Image1DblClick(); };
    Label1->OnClick = [this] { Label1Click(); };
    Label2->OnClick = [this] { Label2Click(); };
    Panel2->OnMouseDown = [this](TMouseButton button, const TShiftState& shift, int x, int y) {
        Panel2MouseDown(button, shift, x, y);
    };
    Panel2->OnMouseMove = [this](const TShiftState& shift, int x, int y) {
        Panel2MouseMove(shift, x, y);
    };
    FileDrop1->OnFileDrop = [this](TFileDrop* sender, int num,
                                   const std::vector<std::string>& files, int x,
                                   int y) { FileDrop1FileDrop(sender, num, files, x, y); };
    FileDrop1->Loaded();
}

void TForm1::FormCreate() {
    Settings.LoadSettings();
    // The position saved at the last close, or 0,0 when the settings file has none.
    move(Settings.Left, Settings.Top);
    PageControl1->setCurrentIndex(0);
    CheckBox1->setChecked(Settings.DoLaunch != 0);
    CheckBox2->setChecked(Settings.AutoRotate != 0);
    Images = TImageList();
}

void TForm1::FormActivate() {
    if (Arguments.empty()) return;
    std::vector<std::string> paths;
    paths.reserve(Arguments.size());
    for (const auto& argument : Arguments)
        paths.push_back(GetLongPath(argument));
    Apply(Images.AddFiles(paths));
}

void TForm1::FileDrop1FileDrop(TFileDrop* /*Sender*/, int Num,
                               const std::vector<std::string>& Files, int /*X*/, int /*Y*/) {
    // Only the first Num names are taken; Num must not exceed Files.size().
    const std::vector<std::string> names(Files.begin(), Files.begin() + Num);
    Apply(Images.AddFiles(names));
}

void TForm1::FormClose() {
    const auto notNormal = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
    // Position is stored only for a normal window, so a minimized or maximized one keeps the last
    // normal place for the next run.
    if (!(windowState() & notNormal)) {
        Settings.Left = x();
        Settings.Top = y();
    }
    Settings.SaveSettings();
    Images.PathList.clear();
}

void TForm1::ListBox1Click() {
    Images.CurrentIndex = ListBox1->currentRow();
    ShowPreview();
}

bool TForm1::ListBox1KeyDown(int Key, Qt::KeyboardModifiers Shift) {
    // Arrow keys on the numeric keypad carry this modifier; removing it makes them act like the
    // plain arrows.
    Shift &= ~Qt::KeypadModifier;
    if (Key == Qt::Key_Delete && Shift == Qt::NoModifier) {
        SpeedButton4Click();
    } else if (Key == Qt::Key_Up && Shift == Qt::ControlModifier) {
        SpeedButton2Click();
    } else if (Key == Qt::Key_Down && Shift == Qt::ControlModifier) {
        SpeedButton3Click();
    } else {
        return false;
    }
    return true;
}

void TForm1::ListBox1Moved(int From, int To) {
    // The list box has moved its entry already; only the paths follow it.
    Images.Move(From, To);
    SelectItem(To);
    ShowPreview();
}

void TForm1::MenuItem1Click() {
    // The list operation acts on the highlighted row, -1 when none is highlighted.
    Images.ItemIndex = ListBox1->currentRow();
    Apply(Images.SortByName());
}

void TForm1::RunListButton(TListUpdate (TImageList::*button)()) {
    // Shared by the Back, Forward, Up, Down and Delete buttons and their keys: the current row
    // becomes ItemIndex, then the member's update is applied.
    Images.ItemIndex = ListBox1->currentRow();
    Apply((Images.*button)());
}

void TForm1::SpeedButton6Click() {
    RunListButton(&TImageList::Back);
}
void TForm1::SpeedButton7Click() {
    RunListButton(&TImageList::Forward);
}
void TForm1::SpeedButton2Click() {
    RunListButton(&TImageList::Up);
}
void TForm1::SpeedButton3Click() {
    RunListButton(&TImageList::Down);
}
void TForm1::SpeedButton4Click() {
    RunListButton(&TImageList::Delete);
}
void TForm1::SpeedButton5Click() {
    // Clear needs no selected row.
    Apply(Images.Clear());
}

void TForm1::SpeedButton1Click() {
    if (ListBox1->count() == 0) return;
    // The PDF goes beside the first image: "/photos/a.jpg" gives "/photos/a.pdf".
    CreatePdf(ChangeFileExt(Images.PathList.front(), ".pdf"));
}

void TForm1::CreatePdf(const std::string& path) {
    // Checked again here as well, since CreatePdf can be called directly.
    if (ListBox1->count() == 0) return;
    std::vector<TLeftOutFile> leftOut;
    {
        const TWaitCursor wait;
        TJobProgressDialog progress(this, ProgressDelay);
        // Set for the job's whole run and restored on every exit, so closeEvent refuses to close
        // meanwhile.
        const QScopedValueRollback<bool> running(JobRunning, true);
        // The list as it was when the job began; the job lets events through.
        const std::vector<std::string> paths = Images.PathList;
        // The job reads the current check box value at each run.
        Job->AutoRotate = Settings.AutoRotate != 0;
        try {
            leftOut = Job->CreatePdf(paths, path, &progress);
        } catch (const ENoReadableFile& error) {
            // No PDF was written; the error names every unreadable file, and the steps below are
            // skipped.
            throw Exception(LeftOutMessage(kNoPdfWritten, error.Files()));
        } catch (const EJobCancelled&) {
            return; // cancelled by the user: nothing was written, nothing to say
        }
    }
    // The new PDF becomes what Panel2 offers; until a first PDF exists, Panel2MouseMove starts no
    // drag.
    DropFileSource1->Files = {path};
    if (Settings.DoLaunch != 0) Shell.ShellExecute(this, "Open", path);
    // IncompleteFiles is read from the job after the run that just ended.
    const std::string notice = JobNotice(leftOut, Job->IncompleteFiles);
    if (!notice.empty()) ShowNotice(notice);
}

void TForm1::Image1DblClick() {
    Images.CurrentIndex = ListBox1->currentRow();
    // -1 means no row is highlighted, so there is nothing to open.
    if (Images.CurrentIndex < 0) return;
    Shell.ShellExecute(this, "Open", Images.PathList[Images.CurrentIndex]);
}

void TForm1::Panel2MouseDown(TMouseButton /*Button*/, const TShiftState& /*Shift*/, int X, int Y) {
    // Coordinates are Panel2's own; Panel2MouseMove compares against this point.
    DragStart = QPoint(X, Y);
}

void TForm1::Panel2MouseMove(const TShiftState& Shift, int X, int Y) {
    if (!DragOutGesture(DragStart, Shift, X, Y)) return;
    if (DropFileSource1->Files.empty()) return;
    // The drag runs from Panel2 and returns when the user drops or cancels.
    DropFileSource1->Execute(Panel2);
}

void TForm1::CheckBox1Click() {
    Settings.DoLaunch = CheckBox1->isChecked() ? 1 : 0;
}

void TForm1::CheckBox2Click() {
    Settings.AutoRotate = CheckBox2->isChecked() ? 1 : 0;
    // The preview shows the picture the way the PDF will.
    if (Images.CurrentIndex >= 0) ShowPreview();
}

void TForm1::Label1Click() {
    // No owner window: the link opens for the desktop as a whole.
    Shell.ShellExecute(nullptr, "open", AppInfo::MakerUrl());
}

void TForm1::Label2Click() {
    Shell.ShellExecute(nullptr, "open", "mailto:" + AppInfo::SupportEmail());
}

void TForm1::RefreshList() {
    // While the list is cleared and refilled the current row changes; Updating keeps those changes
    // from reaching ListBox1Click.
    Updating = true;
    ListBox1->clear();
    for (const auto& path : Images.PathList) {
        auto* item = new QListWidgetItem(FromLocal(FileNameOf(path)), ListBox1);
        // Only the height matters here; a width of 0 leaves it to the view.
        item->setSizeHint(QSize(0, kListItemHeight));
    }
    // The status line is rebuilt with the new count and total size.
    Label4->setText(Text(ListSummary(Images.Count(), Images.TotalSize()).c_str()));
    Updating = false;
}

void TForm1::SelectItem(int index) {
    Updating = true;
    ListBox1->setCurrentRow(index);
    Updating = false;
}

void TForm1::ShowPreview() {
    if (ListBox1->count() == 0) {
        // With an empty list no entry is current; the preview image is left as it is.
        Images.CurrentIndex = -1;
        return;
    }
    // The highlight follows CurrentIndex before the picture loads.
    SelectItem(Images.CurrentIndex);
    const TPreviewPicture picture = LoadPreviewPicture(Images.PathList[Images.CurrentIndex],
                                                       kPreviewBox, Settings.AutoRotate != 0);
    const QSize size = PreviewSize(picture.Width, picture.Height);
    Image1->setPixmap(QPixmap::fromImage(picture.Image));
    // Image1 shrinks or grows to the fitted size, always anchored at 1,1 in Panel1.
    Image1->setGeometry(1, 1, size.width(), size.height());
}

void TForm1::Apply(const TListUpdate& update) {
    // Refresh comes first so that the selection and the preview act on the new rows.
    if (update.Refresh) RefreshList();
    if (update.Select) SelectItem(Images.ItemIndex);
    if (update.Preview) ShowPreview();
}

bool TForm1::event(QEvent* event) {
    // Only the first activation adds the command-line files; later ones, such as returning focus,
    // add nothing.
    if (event->type() == QEvent::WindowActivate && !Activated) {
        Activated = true;
        Guarded([this] { FormActivate(); });
    }
    return QWidget::event(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListBox1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        bool handled = false;
        Guarded([&] { handled = ListBox1KeyDown(key->key(), key->modifiers()); });
        // A key that is not a shortcut, or whose handler threw, goes on to the list as usual.
        if (handled) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // A running job is stopped with its cancel button, not by closing under it.
    if (JobRunning) {
        event->ignore();
        return;
    }
    // A settings file that cannot be written is reported once; the window
    // closes all the same.
    Guarded([this] { FormClose(); });
    event->accept();
}
