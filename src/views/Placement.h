#pragma once
#include <QList>
#include <QRect>
#include <QSize>

// Where a secondary window opens: whole inside the part of the main window's work area that is on
// the screen, never over the Start and Stop buttons, and over the windows to be kept in sight only
// when there is no room beside them. A window larger than the room left is made smaller, down to its
// minimum. All rectangles are in one coordinate system (the screen's).
struct TPlacement {
    QRect Screen;            // the screen's available geometry
    QRect Area;              // the main window's work area, where the windows live
    QRect KeepFree;          // the Start and Stop buttons: never covered
    QList<QRect> RatherFree; // windows to keep in sight where the room allows
};

// The frame geometry for a window of this size (and this minimum size).
QRect PlaceWindow(const TPlacement &where, QSize wanted, QSize minimum);

// A window with a place of its own (wanted): there when it lies whole in the room and leaves the
// buttons free; otherwise made smaller and moved up or right as little as the room asks.
QRect PlaceNear(const TPlacement &where, const QRect &wanted, QSize minimum);

// The current data and the graphs windows, placed as a set in room (the part of the work area to the
// right of the control panel, in the work area's coordinates): current data at the room's top left;
// the graphs beside it, a little lower, when the room left to its right takes them (at least
// GraphsBesideWidth and their minimum), else below it when their minimum height fits there, else
// beside it as narrow as they go. The graphs take the width left and their own height, within the
// room. With current data out of sight the graphs have the room to themselves.
struct TDataAndGraphs {
    QRect Data;
    QRect Graphs;
};
constexpr int GraphsBesideWidth = 560;
constexpr int WindowGap = 10;
constexpr int GraphsDrop = 50;
TDataAndGraphs PlaceDataAndGraphs(const QRect &room, QSize data, bool dataShown, int graphsHeight,
                                  QSize graphsMinimum);
