#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

// Where `frame` goes so that it lies inside `area`: where it is whenever it
// fits; otherwise moved the least distance that brings it inside. A frame
// larger than the area keeps its top-left corner inside it.
QPoint FramePositionInside(const QRect& frame, const QRect& area);

// Keeps a top-level window's frame inside the available area of its screen:
// at once, with what is known of the frame so far, and once more when the
// window manager has framed the shown window. A frame that fits stays where
// it is.
void KeepFrameOnScreen(QWidget* window);
