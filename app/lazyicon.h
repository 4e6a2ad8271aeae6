#pragma once

#include <QIcon>
#include <QList>
#include <QSize>
#include <QString>

#include <utility>

// An icon of square images in several sizes, each in its own file (PNG in
// the resources), that reads an image only when a pixmap of the icon is
// asked for, and keeps it only until the event loop runs again: the
// application icon is set at start without decoding a picture, and
// afterwards holds no memory but the list.
//
// It answers as an icon built with QIcon::addFile from the same files: its
// sizes are the images' sizes; a pixmap comes from the smallest image at
// least as large as asked, or else the largest, scaled down smoothly to fit
// when larger; the disabled, active and selected looks are made by the
// application's style. A file that cannot be read gives a null pixmap.
QIcon LazyImageIcon(QList<std::pair<QSize, QString>> images);
