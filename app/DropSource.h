#pragma once
// The drag-source component: offers a list of files to a drag out of the
// window, as a file manager's own file drag (a text/uri-list of file URLs).

#include <QMimeData>

#include <memory>
#include <set>
#include <string>
#include <vector>

class QWidget;
class TShellServices;

enum TDragType { dtCopy, dtMove, dtLink };
using TDragTypes = std::set<TDragType>;

class TDropFileSource {
public:
    explicit TDropFileSource(TShellServices& shell) : Shell(shell) {}

    std::vector<std::string> Files; // full paths offered by the next drag
    TDragTypes Dragtypes{dtCopy};
    bool ShowImage = false;
    int ImageIndex = 0;
    int ImageHotSpotX = 16;
    int ImageHotSpotY = 16;

    // Runs the drag from `source` and returns when the user drops or cancels.
    void Execute(QWidget* source);

private:
    TShellServices& Shell;
};

// The drag data for local files: their URLs as text/uri-list.
std::unique_ptr<QMimeData> MakeFileDragData(const std::vector<std::string>& files);
Qt::DropActions DropActionsOf(const TDragTypes& types);
