/*
 * Turns a list of local paths into drag data of file URLs and turns the chosen drag types into Qt
 * drop actions. Both are handed to the shell services, which run the drag.
 */
#include "app/DropSource.h"

#include "app/ShellServices.h"

#include <QList>
#include <QUrl>

std::unique_ptr<QMimeData> MakeFileDragData(const std::vector<std::string>& files) {
    QList<QUrl> urls;
    urls.reserve(static_cast<qsizetype>(files.size()));
    for (const auto& file : files)
        urls.push_back(LocalFileUrl(file));
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    return data;
}

// An empty set gives no allowed actions.
Qt::DropActions DropActionsOf(const TDragTypes& types) {
    Qt::DropActions actions;
    if (types.count(dtCopy)) actions |= Qt::CopyAction;
    if (types.count(dtMove)) actions |= Qt::MoveAction;
    if (types.count(dtLink)) actions |= Qt::LinkAction;
    return actions;
}

// The data is rebuilt from Files at each drag.
void TDropFileSource::Execute(QWidget* source) {
    Shell.DoDragDrop(source, MakeFileDragData(Files), DropActionsOf(Dragtypes));
}
