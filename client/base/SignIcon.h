#pragma once

// Small pictures drawn in place of stored images: a sign in a colour, or a
// white letter on a rounded tile of that colour.

#include <QIcon>
#include <QRgb>
#include <QString>

namespace qrt::client {

// A 16×16 picture of the sign; a tile draws it white on a square of the colour.
QIcon SignIcon(QRgb colour, const QString& sign, bool tile);

} // namespace qrt::client
