#pragma once
// The main window: the image list with its preview and buttons, the settings
// and About pages, the drag panel and the create button. The window wires its
// widgets to the plain logic of the image list, the settings, the shell
// services and the conversion job.

#include "app/Controls.h"
#include "app/ImageList.h"
#include "app/Rw_ini.h"

#include <QPoint>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QListWidget;
class QMenu;
class QTabWidget;
class QToolButton;
class TConversionJob;
class TDropFileSource;
class TFileDrop;
class TShellServices;

// Steps 1 to 3 of the drag-out gesture: a press was recorded, the state is
// exactly the left or exactly the right button with no key and no
// double-click, and the pointer moved 10 pixels or more along an axis.
bool DragOutGesture(QPoint dragStart, const TShiftState& shift, int x, int y);

class TForm1 : public QWidget {
public:
    // `arguments` are the command-line arguments after the program's name.
    TForm1(TShellServices& shell, std::string settingsFile, std::vector<std::string> arguments,
           QWidget* parent = nullptr);
    ~TForm1() override;

    // Components, as laid out on the window.
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QListWidget* ListBox1;
    TLabel* Label4;     // the status line under the list: images and their size
    QMenu* PopupMenu1;  // the list's context menu
    QAction* MenuItem1; // sort by file name
    TPanel* Panel1;
    TImage* Image1;
    QToolButton* SpeedButton6;
    QToolButton* SpeedButton7;
    QToolButton* SpeedButton2;
    QToolButton* SpeedButton3;
    QToolButton* SpeedButton4;
    QToolButton* SpeedButton5;
    QWidget* TabSheet2;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2; // turn photos upright by their Exif orientation
    QWidget* TabSheet3;
    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3;
    TPanel* Panel2;
    QToolButton* SpeedButton1;
    std::unique_ptr<TFileDrop> FileDrop1;
    std::unique_ptr<TDropFileSource> DropFileSource1;
    // The conversion job with the report component, the hidden picture holder
    // and the hidden container of the pages it builds.
    std::unique_ptr<TConversionJob> Job;

    // Milliseconds a job runs before it shows its progress.
    int ProgressDelay = 500;

    // State.
    TImageList Images; // PathList and CurrentIndex
    QPoint DragStart{-1, -1};
    TSettings Settings;

    // Event handlers.
    void FormCreate();
    void FormActivate();
    void FormClose();
    void FileDrop1FileDrop(TFileDrop* Sender, int Num, const std::vector<std::string>& Files, int X,
                           int Y);
    void ListBox1Click();
    // Keys on the list: Delete removes the entry, Ctrl+Up and Ctrl+Down move it.
    // True when the key was one of these.
    bool ListBox1KeyDown(int Key, Qt::KeyboardModifiers Shift);
    // The list box moved an entry by a drag within it.
    void ListBox1Moved(int From, int To);
    void MenuItem1Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void SpeedButton7Click();
    void Image1DblClick();
    void Panel2MouseDown(TMouseButton Button, const TShiftState& Shift, int X, int Y);
    void Panel2MouseMove(const TShiftState& Shift, int X, int Y);
    void CheckBox1Click();
    void CheckBox2Click();
    void Label1Click();
    void Label2Click();

    void RefreshList();
    void ShowPreview();
    // The conversion job for the create button; see TConversionJob.
    void CreatePdf(const std::string& path);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateComponents();
    void CreateEditPage();
    void CreateSettingsPage();
    void CreateAboutPage();
    void WireHandlers();
    QToolButton* MakeSpeedButton(QWidget* parent, const char* caption, QRect geometry);
    void Apply(const TListUpdate& update);
    void SelectItem(int index);
    void RunListButton(TListUpdate (TImageList::*button)());

    TShellServices& Shell;
    std::vector<std::string> Arguments;
    bool Activated = false;
    bool Updating = false;   // the list box is being changed by the program
    bool JobRunning = false; // a conversion runs (and lets events through)
};
