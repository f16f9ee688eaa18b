#pragma once
// The file drop target: makes a window accept files dropped from the desktop
// and reports each drop as one event with the full paths and the drop point.
// It watches the target widget's events (an event filter) in place of
// replacing its window procedure.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QDropEvent;
class QMimeData;
class TFileDrop;

using TFileDropEvent = std::function<void(TFileDrop* Sender, int Num,
                                          const std::vector<std::string>& Files, int X, int Y)>;

class TFileDrop : public QObject {
    Q_OBJECT
public:
    // `owner` is the form whose window is hooked when no Control is set.
    explicit TFileDrop(QWidget* owner);
    ~TFileDrop() override;

    bool Accept() const { return FAccept; }
    void SetAccept(bool value);
    QWidget* Control() const { return FControl; }
    void SetControl(QWidget* value);
    TFileDropEvent OnFileDrop;

    // End of setting up: with no Control, the owner is hooked.
    void Loaded();
    // Sets Control to its current value again, which unhooks and hooks anew.
    void ApplyControl();

    // The widget whose drops are reported, or none.
    QWidget* HookedWindow() const { return Hooked; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Reports the files of the drop, then raises one error that lists the
    // refused ones, if any.
    virtual void DoDropFiles(QDropEvent* event);
    virtual void HookWindow();
    virtual void UnhookWindow();

private:
    void ControlDestroyed();
    QWidget* Target() const;

    QWidget* Owner;
    QPointer<QWidget> Hooked;
    QPointer<QWidget> FControl;
    bool FAccept = true;
    QMetaObject::Connection ControlWatch;
};

// The local files of a drag, in the order given (text/uri-list), each path
// exactly the bytes its URL names (percent escapes undone, whatever the
// encoding); URLs of other schemes are left out. Paths arrive whole, whatever
// their length. A file URL that names no file here (another host, a NUL
// character) is refused with one line that names it and says why.
struct TDroppedFiles {
    std::vector<std::string> Files;
    std::vector<std::string> Refused;
};
TDroppedFiles ReadDroppedFiles(const QMimeData* data);
std::vector<std::string> DroppedFiles(const QMimeData* data);
