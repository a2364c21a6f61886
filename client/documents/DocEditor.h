#pragma once

// The window every document editor is: the header and goods lines loaded
// from the server (a new document filled from its operation), the check on
// OK with its change list, the save of header and lines in one server
// transaction, the print menu and the goods actions. A kind declares its
// header fields, what it takes from the operation, its line recalculation,
// its save call and its print markers.

#include "ClientDataSet.h"
#include "DataSetModel.h"
#include "DocEditorCore.h"
#include "DocPrint.h"
#include "DocRecords.h"
#include "uDM.h"

#include <QHash>
#include <QList>
#include <QWidget>

class QAction;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolBar;

namespace qrt::client {

class DataGrid;

// A representative's requisites (Doc_ReprGetProp).
struct DocReprProps {
    QVariant BIK, Bank, AccName, CorAccName, OKPO, Addr, INN, KPP;
};

// A goods item's codes (dsDocOperGoods).
struct DocGoodsProps {
    QVariant GTD, Country, DocNomCode, DocPriceCode, DocArt, DocNumber;
};

class TDocEditor : public QWidget {
    Q_OBJECT

public:
    explicit TDocEditor(const DocEditorTraits& traits, QWidget* parent = nullptr);

    // The seller chosen: its id and requisites go into the header, and the
    // rate list follows the organisation.
    void takeOrg(const TDM::DefOrg& org);

    const DocEditorTraits& traits() const { return m_traits; }
    const TDocParamz& params() const { return m_params; }

    // Loads the document of the record (id -1: a new one from the record's
    // operation, its header from operHeader or the server, its goods from
    // operLines or the operation's lines).
    void LoadDoc(QWidget* caller, const TDocParamz& params, ClientDataSet* operHeader, ClientDataSet* operLines);

    // OK's check: required fields, goods, the change list of an existing
    // document. False keeps the window open.
    bool CheckInput();
    // Writes header and lines in one server transaction; false when read-only
    // or nothing changed. A refusal rolls back, keeps the document id and the
    // input, and raises its message.
    bool SaveDoc();
    // The template filled from the document.
    XlsxWorkbook FillBook();
    // "Открыть..." (print false) or "Распечатать...".
    void PrintDoc(bool print);

    ClientDataSet cdsDoc;
    ClientDataSet cdsDocWare;
    ClientDataSet cdsDocCurGetList;

    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnPrint = nullptr;
    QMenu* pmPrint = nullptr;
    QAction* aOpenBook = nullptr;
    QAction* aPrintBook = nullptr;
    QComboBox* cbDocCur = nullptr;
    DataGrid* DBGridEh1 = nullptr;
    QToolBar* tbWare = nullptr;
    QPushButton* btnOrg = nullptr;
    QAction* aAddWare = nullptr;
    QAction* aDelWare = nullptr;
    QAction* aClearWare = nullptr;
    QAction* aCalcAmount = nullptr;

protected:
    // --- what a kind declares -------------------------------------------
    // A header field shown in a line edit (maxLength > 0 limits it); a date
    // field in a date edit (optional: may stay empty).
    QLineEdit* addTextField(QFormLayout* form, const QString& label, const QString& field, int maxLength);
    // A tax code shown with its leading zeros: digits 0 for an INN (10 or 12).
    QLineEdit* addCodeField(QFormLayout* form, const QString& label, const QString& field, int digits);
    QDateEdit* addDateField(QFormLayout* form, const QString& label, const QString& field, bool optional);
    // A text of several lines.
    QPlainTextEdit* addMemoField(QFormLayout* form, const QString& label, const QString& field);
    // A line edit the kind placed itself.
    void bindLine(QLineEdit* edit, const QString& field, int maxLength);
    // The seller's line with the "..." button that picks a document
    // organisation of the business.
    QLineEdit* addOrgField(QFormLayout* form, const QString& label, const QString& field = QStringLiteral("OrgName"));
    // A text field with a "..." button beside it (*button).
    QLineEdit* addButtonField(
        QFormLayout* form, const QString& label, const QString& field, int maxLength, QPushButton** button);
    // A decimal header field typed as a number; shown with two places.
    QLineEdit* addMoneyField(QFormLayout* form, const QString& label, const QString& field, bool readOnly = false);
    // An editable combo box of a text field listing the organisation's
    // detail values of the type (2: cashiers); a new document takes the
    // default value, else the first.
    QComboBox* addDetailField(QFormLayout* form, const QString& label, const QString& field, int detailType);
    // The currency combo, over cdsDocCurGetList.
    QComboBox* addCurrencyField(QFormLayout* form, const QString& label);
    // The fields OK requires, in their order, and the change list's fields.
    void requireFields(const QStringList& fields);
    void logFields(const QList<std::pair<QString, QString>>& fieldCaptions);
    // The form of the header fields and the place of the goods grid.
    QFormLayout* headerForm() const { return m_form; }
    // Forms side by side in one row of the form: fields that go together
    // (a basis with its date and number).
    QList<QFormLayout*> addFormRow(QFormLayout* form, int count);
    void addGoodsGrid(const QList<GridColumn>& columns);

    // A new document's fields from its operation (the record is in edit).
    virtual void fromOperation(const ClientDataSet& oper, const DocReprProps* repr)
    {
        Q_UNUSED(oper)
        Q_UNUSED(repr)
    }
    // A new line keeps only the name part of its measure ("шт" of "шт (796)").
    virtual bool measureNameOnly() const { return false; }
    // A new line's own fields from its goods item's codes.
    virtual void fromGoods(ClientDataSet& line, const DocGoodsProps& goods)
    {
        Q_UNUSED(line)
        Q_UNUSED(goods)
    }
    // The organisation's requisites (the record is in edit).
    virtual void fromOrg(const TDM::DefOrg& org);
    // The kind's VAT rate combo (nullptr: none) and the rate's field.
    virtual QComboBox* vatCombo() const { return nullptr; }
    // The header's rate combo "НДС (%)": a rate chosen goes into every line.
    QComboBox* addVatField(QFormLayout* form, const QString& label);
    // The longest text a line field keeps (the server's column); a longer one
    // is refused when the line is posted.
    void limitLineText(const QString& field, int length, const QString& caption);
    // A new document's lines take the operation's whole quantity (no shipped
    // part taken off) / their sums from it.
    virtual bool wholeQuantity() const { return false; }
    virtual bool copiesSum() const { return true; }
    // After the currency and the rates of a loaded document.
    virtual void afterLoad() { }
    // After the controls are copied into the header (the record is in edit).
    virtual void fieldsRead() { }
    // Whether the operation's prices include VAT (a new document).
    bool vatIncluded() const { return m_vatIn; }
    // The goods lines the caller gave with the operation (nullptr: none).
    ClientDataSet* callerLines() const { return m_operLines; }
    // OK's own first check, before the required fields; false stops.
    virtual bool checkFirst() { return true; }
    // The rates of a kind whose lines carry one without a header combo.
    virtual void loadLineRates() { }
    // The line's computed fields, whenever a line is read or posted.
    virtual void recalcLine(ClientDataSet& lines) { Q_UNUSED(lines) }
    // The kind's save call; the result (-1: refused) is a new document's id.
    virtual QVariant writeHeader(const QVariant& docId) = 0;
    // The composed markers of the print.
    virtual QList<DocMarker> printMarkers(const TemplateData& header) = 0;

    // Re-reads the rate list of the organisation into the kind's combo.
    void reloadVatRates();
    // Re-reads the detail fields' lists of the organisation.
    void reloadDetailFields();
    // Every line's rate follows the header's.
    void spreadVat();
    // Shows the record in the bound controls / copies them back.
    void showFields();
    void readFields();
    bool isNewDoc() const { return m_params.id_Doc == -1; }
    // False until the document is loaded (the controls show it).
    bool isLoaded() const { return m_loaded; }
    // Works out every line again; grossUp first adds to each line's sum its
    // rate (a new document of an operation whose prices exclude VAT).
    void recalcLines(bool grossUp = false);
    DocTotals totals() const;

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Bound {
        QString field;
        QWidget* control;
        bool date;
        int code = -1; // -1: no code; 0: an INN; else the digits of the code
        bool money = false;
        int detailType = 0; // > 0: a combo box of the organisation's details
        bool memo = false;
    };
    void makeFrame();
    void openDoc();
    void loadNew(ClientDataSet* operHeader, ClientDataSet* operLines);
    void copyLines(ClientDataSet& source);
    QHash<qint64, DocGoodsProps> readGoodsCodes() const;
    void locateDocCur();
    void addWare();
    void delWare();
    void clearWare();
    void updateWareActions();
    // "Рассчитать...": a number for the current goods column, enabled on a
    // numeric column that may be edited while there are lines.
    void updateCalcAction();
    void calcAmount();
    void gridEnter();
    const GridColumn* currentGoodsColumn() const;
    // The footer totals of the sum, VAT sum and net sum columns.
    QList<GridColumn> withVatTotals(QList<GridColumn> columns);
    void okClick();
    void pickOrg();
    void editHeader();
    const Bound* boundOf(const QString& field) const;

    DocEditorTraits m_traits;
    TDocParamz m_params;
    QWidget* m_caller = nullptr;
    ClientDataSet* m_operLines = nullptr;
    bool m_vatIn = true;
    bool m_okResult = false;
    bool m_recalc = false;
    bool m_loaded = false;
    QFormLayout* m_form = nullptr;
    QList<Bound> m_bound;
    QStringList m_required;
    QList<std::pair<QString, QString>> m_logged;
    struct LineLimit {
        QString field;
        int length;
        QString caption;
    };
    QList<LineLimit> m_lineLimits;
};

// Opens an editor window of its own for the record: without right 26 the
// no-rights message and no window; an error while loading frees it.
template <class Editor>
void ShowDocEditorWindow(QWidget* caller, const TDocParamz& params, ClientDataSet* operHeader, ClientDataSet* operLines)
{
    DM().CheckRight(26, QVariant());
    auto* editor = new Editor(nullptr);
    try {
        editor->LoadDoc(caller, params, operHeader, operLines);
    } catch (...) {
        delete editor;
        throw;
    }
    editor->show();
}

// A goods grid column of a document editor; the title is UTF-8.
GridColumn DocColumn(const char* field, const char* title, bool readOnly = false, int width = 100);

} // namespace qrt::client
