#pragma once

// The settings dialog: the server address and the option switches.

#include "ClientConfig.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace qrt::client {

class TSettings : public QDialog {
    Q_OBJECT
public:
    // connectionMode: only the server panel and the buttons.
    TSettings(
        const AppServerConfig& config, const OptionSwitches& switches, bool connectionMode, QWidget* owner = nullptr);

    // Shows the dialog modally; true for OK.
    bool execute();
    // The switches as the check boxes set them (FUsePrice always off).
    OptionSwitches takeSwitches(const OptionSwitches& current) const;
    QString host() const;
    QString port() const;
    bool connectionMode() const { return m_connectionMode; }

    QWidget* pnlServer = nullptr;
    QWidget* pnlChecks = nullptr;
    QWidget* pnlButtons = nullptr;
    QLineEdit* edServer = nullptr;
    QLineEdit* edPort = nullptr;
    QLabel* lblHint = nullptr;
    QCheckBox* cbShowSplash = nullptr;
    QCheckBox* cbReadOneObj = nullptr;
    QCheckBox* cbHideFin = nullptr;
    QCheckBox* cbHideWH = nullptr;
    QCheckBox* cbHideMnf = nullptr;
    QCheckBox* cbHideCA = nullptr;
    QCheckBox* cbHideWare = nullptr;
    QCheckBox* cbHideAllWares = nullptr;
    QCheckBox* cbVatIn = nullptr;
    QCheckBox* cbOpenDay = nullptr;
    QCheckBox* cbAP = nullptr;
    QCheckBox* cbArcOptim = nullptr;
    QCheckBox* cbCrnInArc = nullptr;
    QCheckBox* cbStayHere = nullptr;
    QCheckBox* cbStayHereCopy = nullptr;
    QCheckBox* cbUsePrice = nullptr;
    QCheckBox* cbIsSimple = nullptr;
    QCheckBox* cbIsMegaFlt = nullptr;

private:
    QCheckBox* addCheck(const QString& name, const QString& caption, bool checked);
    bool m_connectionMode;
};

} // namespace qrt::client
