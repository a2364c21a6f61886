#pragma once

// The named-constants frame the journal's "Параметры" panel holds: made by
// the subsystem that owns the named constants, which registers its maker;
// until then the panel's button stays disabled.

#include <functional>

class QWidget;

namespace qrt::client {

// The frame of a business's named constants, made under a parent, and how
// it is pointed at a business.
struct NamedConstantsFrame {
    QWidget* frame = nullptr;
    std::function<void(int business)> setBusiness;
};
using NamedConstantsMaker = std::function<NamedConstantsFrame(QWidget* parent)>;

// Journals made afterwards hold the frame; an empty maker takes it back.
void SetNamedConstantsMaker(NamedConstantsMaker make);
const NamedConstantsMaker& GetNamedConstantsMaker();

} // namespace qrt::client
