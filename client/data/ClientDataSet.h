#pragma once

// The client's in-memory data set: typed fields, a cursor with browse,
// edit and insert states, a change log, sorting, filtering, locating,
// calculated, lookup and aggregate values, opened from a provider or built
// locally.

#include "CellStore.h"
#include "DataPacket.h"
#include "DataSetFilter.h"
#include "DataSetSort.h"
#include "ProviderSource.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace qrt::client {

class ClientDataSet;

// A failure of a data set operation, with the text the user sees.
class DataSetError : public std::runtime_error {
public:
    explicit DataSetError(const QString& text)
        : std::runtime_error(text.toStdString())
        , m_text(text)
    {
    }
    QString text() const { return m_text; }

private:
    QString m_text;
};

// Display formats in the Russian locale (group separator a blank, decimal
// comma). Number masks: "0" digit, "#" optional digit, "." decimal point,
// "," anywhere in the integer part groups thousands, other characters and
// quoted texts are literal, ";" separates the positive, negative and zero
// sections ("### ### ### ##0.00", "0.##", "#,##0.00"). Rounding is half away
// from zero on the decimal value.
QString formatNumber(const QString& mask, double value);
QString formatNumber(const QString& mask, const Decimal& value);
// Date masks: d dd ddd dddd, m mm mmm mmmm (minutes after h), yy yyyy, h hh,
// n nn, s ss, z zzz, "/" date and ":" time separators, quoted literals
// ("dd.mm.yyyy", "dd.mm.yyyy hh:nn", "mmmm yyyy").
QString formatDateTime(const QString& mask, const QDateTime& value);
// A value of a field's type shown with the mask, or in the default form
// when the mask is empty (numbers without grouping, dates dd.mm.yyyy,
// date-times dd.mm.yyyy hh:nn, a midnight time left out, Booleans
// "Да"/"Нет", Empty and Null as an empty text).
QString formatValue(const QVariant& value, FieldType type, const QString& mask = {});

enum class FieldKind {
    Data, // delivered by the packet, stored, logged
    Calculated, // computed on demand for each row, never stored
    InternalCalc, // computed when a row is loaded or posted and stored
    Lookup, // a field of another data set found by key
};

using CalcFunction = std::function<QVariant(const RecordRef&)>;
using TextHook = std::function<QString(const RecordRef&, const QVariant& value)>;

struct LookupDef {
    const ClientDataSet* dataSet = nullptr;
    QStringList keyFields; // in this data set
    QStringList lookupKeyFields; // in the lookup data set
    QString resultField;
};

struct FieldInfo {
    FieldDef def;
    FieldKind kind = FieldKind::Data;
    QString displayLabel;
    QString displayFormat;
    QString editFormat;
    bool visible = true;
    bool readOnly = false;
    CalcFunction calc;
    LookupDef lookup;
    TextHook getText;
    int slot = -1; // position in the stored values; -1 when computed on demand

    const QString& name() const { return def.name; }
    QString label() const { return displayLabel.isEmpty() ? def.name : displayLabel; }
    bool isStored() const { return slot >= 0; }
    bool isNumeric() const;
};

enum class DataSetState { Inactive, Browse, Edit, Insert };
enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };
enum class AggregateKind { Sum, Count, Min, Max, Avg };

enum LocateOption : unsigned {
    LocateExact = 0,
    LocateCaseInsensitive = 1u << 0,
    LocatePartialKey = 1u << 1, // texts match by their beginning
};

using Bookmark = quint64; // 0: no record

// Conversions of stored values (decimals included); Empty and Null give 0
// or an empty text; a text is read as a typed number.
double valueAsFloat(const QVariant& v);
qint64 valueAsInteger(const QVariant& v);
QString valueAsString(const QVariant& v);

namespace detail {
struct RowData;
}

// Read access to one row (the row being edited shows its edit buffer):
// values from the list when given, else from the data set's storage.
class RecordRef {
public:
    RecordRef(const ClientDataSet* ds, const detail::RowData* row, const QVariantList* values)
        : m_ds(ds)
        , m_row(row)
        , m_values(values)
    {
    }
    QVariant value(int field) const;
    QVariant value(QStringView name) const; // throws DataSetError for an unknown field
    QVariant valueOrNull(QStringView name) const; // Null when the data set has no such field
    // Typed reads: Empty and Null give 0, false or an empty text.
    double asFloat(QStringView name) const { return valueAsFloat(value(name)); }
    qint64 asInteger(QStringView name) const { return valueAsInteger(value(name)); }
    QString asString(QStringView name) const { return valueAsString(value(name)); }
    bool asBoolean(QStringView name) const { return valueAsInteger(value(name)) != 0; }

    // Reads in place. A stored text without a copy: an empty view for Empty
    // and Null, nullopt when the row's storage holds no text there (another
    // kind, the row being edited, a computed field). The view lives until the
    // data set's rows change.
    std::optional<QStringView> textView(int field) const;
    // A stored number read in place as a decimal of the given scale (rounded
    // half away from zero); isNull set, and zero answered, for Empty and Null;
    // nullopt when the storage holds no number there (read value() instead).
    std::optional<Decimal> numberView(int field, int scale, bool& isNull) const;

    const ClientDataSet& dataSet() const { return *m_ds; }
    Bookmark bookmark() const;

private:
    const ClientDataSet* m_ds;
    const detail::RowData* m_row;
    const QVariantList* m_values;
};

// The rows of a data set's view as a set, without their order: what a sum
// over the view depends on (ClientDataSet::viewRows).
class ViewRows {
public:
    int count() const { return m_count; }

private:
    friend class ClientDataSet;
    const ClientDataSet* m_ds = nullptr; // none: comparable with no other set
    quint64 m_store = 0; // the storeVersion() it was taken at
    int m_count = 0;
    std::vector<quint64> m_bits; // by the rows' places in the store
};

// Suspends a handler (or any value) for a scope and restores it whatever happens.
template <class T> class ScopedSuspend {
public:
    explicit ScopedSuspend(T& ref)
        : m_ref(ref)
        , m_saved(std::exchange(ref, T{}))
    {
    }
    ~ScopedSuspend() { m_ref = std::move(m_saved); }
    ScopedSuspend(const ScopedSuspend&) = delete;
    ScopedSuspend& operator=(const ScopedSuspend&) = delete;

private:
    T& m_ref;
    T m_saved;
};

// One failed row of the last apply.
struct UpdateError {
    Bookmark bookmark = 0; // 0 for a deleted row
    UpdateStatus status = UpdateStatus::Modified;
    QVariantList values; // the row's values as sent
    QString message;
};

class ClientDataSet : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(ClientDataSet&)>;
    // Handlers of the data set's events. A before-handler that throws stops
    // the action. Handlers run even while controls are switched off.
    struct Events {
        Handler beforeOpen, afterOpen, beforeClose, afterClose;
        Handler beforeInsert, afterInsert, beforeEdit, afterEdit;
        Handler beforePost, afterPost, beforeCancel, afterCancel;
        Handler beforeDelete, afterDelete, beforeScroll, afterScroll;
        Handler onNewRecord;
        std::function<void(ClientDataSet&, int field)> onFieldChange;
    };

    explicit ClientDataSet(QObject* parent = nullptr);
    ~ClientDataSet() override;

    // --- provider -----------------------------------------------------------
    void setSource(ProviderSource* source);
    ProviderSource* source() const { return m_source; }
    void setProviderName(const QString& provider);
    QString providerName() const { return m_provider; }

    // The provider's parameter list, fetched from the source on first use.
    ParamList& params();
    bool hasParam(QStringView name);
    // Sets a parameter by name ("@" optional, without letter case); throws
    // DataSetError when the provider has no such parameter.
    void setParam(QStringView name, const QVariant& value);
    // Sets the parameter when the provider has it; answers whether it did.
    bool setParamIfExists(QStringView name, const QVariant& value);
    QVariant paramValue(QStringView name);
    // Runs the provider's command with the parameters; out values come back
    // into params().
    void execute();

    // --- opening ------------------------------------------------------------
    void open(); // from the provider
    void open(DataPacket packet); // from a packet (no provider)
    void createDataSet(const QList<FieldDef>& fields); // local, empty
    void close();
    bool isActive() const { return m_state != DataSetState::Inactive; }
    DataSetState state() const { return m_state; }
    // Closes and opens again; stays on the record with the same key values
    // (fields compared without letter case), else on the same record number
    // or the last record.
    void reopenKeepPosition(const QStringList& keyFields = {});
    // The current data (data fields, every row in natural order, without
    // the change log) as a packet.
    DataPacket toPacket() const;

    // --- fields -------------------------------------------------------------
    int fieldCount() const { return int(m_fields.size()); }
    const FieldInfo& field(int i) const { return m_fields.at(i); }
    const QList<FieldInfo>& fields() const { return m_fields; }
    int fieldIndex(QStringView name) const; // without letter case; -1 if none
    bool hasField(QStringView name) const { return fieldIndex(name) >= 0; }
    int requireField(QStringView name) const; // throws DataSetError if none
    // The fields as a filter over this data set sees them.
    FilterFields filterFields() const;
    QStringList fieldNames() const;

    // Fields defined on the client, kept across re-opening; add them while
    // the data set is closed.
    void addCalculatedField(const FieldDef& def, CalcFunction fn);
    // Stored in the row; without fn a value the client sets (not read-only once setFieldReadOnly clears it).
    void addInternalCalcField(const FieldDef& def, CalcFunction fn);
    void addLookupField(const FieldDef& def, const QString& keyFields, const ClientDataSet* lookupDataSet,
        const QString& lookupKeyFields, const QString& resultField);

    // Field properties, kept across re-opening.
    void setDisplayLabel(const QString& field, const QString& label);
    void setDisplayFormat(const QString& field, const QString& format);
    void setEditFormat(const QString& field, const QString& format);
    void setFieldVisible(const QString& field, bool visible);
    void setFieldReadOnly(const QString& field, bool readOnly);
    void setTextHook(const QString& field, TextHook hook);

    // --- values of the current record -----------------------------------------
    QVariant value(int field) const;
    QVariant value(QStringView name) const { return value(requireField(name)); }
    bool isNull(QStringView name) const { return isNullish(value(name)); }
    double asFloat(QStringView name) const { return valueAsFloat(value(name)); }
    qint64 asInteger(QStringView name) const { return valueAsInteger(value(name)); }
    QString asString(QStringView name) const { return valueAsString(value(name)); }
    bool asBoolean(QStringView name) const { return valueAsInteger(value(name)) != 0; }
    // The value before the changes not yet applied (Null for an inserted row).
    QVariant oldValue(QStringView name) const;
    QString displayText(int field) const;
    QString displayText(QStringView name) const { return displayText(requireField(name)); }
    // Sets a field of the record being edited or inserted; the value is
    // converted to the field's type. Throws DataSetError when the data set is
    // not editing, the field is read-only or computed, or the value does not fit.
    void setValue(int field, const QVariant& value);
    void setValue(QStringView name, const QVariant& value) { setValue(requireField(name), value); }
    QVariantList recordValues() const; // every stored value of the current record
    RecordRef currentRecord() const;

    // --- values by row of the current view (0-based) ---------------------------
    QVariant valueAt(int row, int field) const;
    QString displayTextAt(int row, int field) const;
    RecordRef recordAt(int row) const;
    // Every stored row in natural order, whatever the filter.
    void forEachRow(const std::function<void(const RecordRef&)>& fn) const;
    UpdateStatus updateStatusAt(int row) const;
    Bookmark bookmarkAt(int row) const;

    // --- cursor ---------------------------------------------------------------
    int recordCount() const { return int(m_view.size()); }
    bool isEmpty() const { return m_view.empty(); }
    int recNo() const { return m_cur + 1; } // 1-based; 0 when empty
    void setRecNo(int recNo);
    int currentRow() const { return m_cur; } // 0-based; -1 when empty
    void first();
    void last();
    void next();
    void prior();
    void moveBy(int distance);
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }

    Bookmark bookmark() const;
    bool gotoBookmark(Bookmark bookmark);
    bool bookmarkValid(Bookmark bookmark) const;
    int rowOfBookmark(Bookmark bookmark) const; // -1 when not in the view

    bool locate(const QString& fields, const QVariant& value, unsigned options = LocateExact);
    bool locate(const QStringList& fields, const QVariantList& values, unsigned options = LocateExact);
    // The first row of the view that matches, without moving the cursor; -1 if none.
    int findRow(const QStringList& fields, const QVariantList& values, unsigned options = LocateExact) const;
    // The result field(s) of the first row whose key fields equal the values
    // exactly; Null when none. Several result fields ("A;B") give a list.
    QVariant lookup(const QString& keyFields, const QVariantList& values, const QString& resultFields) const;

    // --- editing --------------------------------------------------------------
    void edit();
    void append(); // a new record at the end
    void insert(); // a new record before the current one
    void post();
    void cancel();
    void deleteRecord();
    // Appends and posts one record from values by field position (stored
    // fields); a value of std::nullopt, or a missing one, is left unassigned.
    void appendRecord(const QVariantList& values);
    // Posts a record being edited or inserted; nothing in browse state.
    void checkBrowseMode();
    // Removes every record and forgets the change log.
    void emptyDataSet();
    UpdateStatus updateStatus() const;

    // --- change log -----------------------------------------------------------
    void setLogChanges(bool on) { m_logChanges = on; }
    bool logChanges() const { return m_logChanges; }
    int changeCount() const;
    bool hasChanges() const { return changeCount() > 0; }
    // Merged changes in change-log order: an inserted then edited row is one
    // insert, an inserted then deleted row nothing, a row edited twice one
    // modify with the first originals.
    ChangePacket changePacket() const;
    // Sends the changes to the provider. Rows that failed stay in the log with
    // their messages (updateErrors()); when more rows failed than maxErrors
    // allows (-1: no limit) nothing is merged, since the server gave up.
    ApplyResult applyUpdates(int maxErrors = -1);
    const QList<UpdateError>& updateErrors() const { return m_updateErrors; }
    // Forgets the change log; current values become the originals.
    void mergeChangeLog();
    // Undoes every change not yet applied.
    void cancelUpdates();
    // Undoes the changes of the current record.
    void revertRecord();

    // --- sorting and filtering ------------------------------------------------
    // A stable sort by the fields (calculated and lookup fields are refused);
    // an empty list gives the natural order. The cursor stays on its record.
    void setSort(const QList<SortField>& sort, const QString& indexName = {});
    void setIndexFieldNames(const QString& fields) { setSort(sortFieldsFromNames(fields)); }
    void clearSort() { setSort({}); }
    const QList<SortField>& sort() const { return m_sort; }
    QString indexName() const { return m_indexName; }
    // 0 not sorted by the field, 1 descending, 2 ascending.
    int sortState(QStringView field) const;
    // Sorts by the field alone: ascending, or descending when it is already the
    // only ascending sort field. Calculated and lookup fields are left alone.
    void toggleSort(const QString& field);

    void setFilter(const FilterExpr& filter);
    const FilterExpr& filter() const { return m_filter; }
    void setFiltered(bool on);
    bool isFiltered() const { return m_filtered; }
    // True while no condition restricts the rows ("1=1").
    bool filterPassesAll() const { return !m_filtered || m_filter.isTrue(); }

    // --- aggregates over the filtered view ------------------------------------
    // Sum of a BCD field is exact; Null when no row has a value (Count: 0).
    QVariant aggregate(QStringView field, AggregateKind kind) const;
    // A named aggregate ("SS" = Sum(SummOper2)), kept across re-opening.
    void addAggregate(const QString& name, const QString& field, AggregateKind kind);
    // The named aggregate's value; throws DataSetError for an unknown name.
    QVariant aggregateValue(QStringView name) const;

    // --- controls ---------------------------------------------------------------
    // Holds back the notifications to controls (grids, models) until the
    // matching enableControls; nests.
    void disableControls() { ++m_controlsDisabled; }
    void enableControls();
    bool controlsDisabled() const { return m_controlsDisabled > 0; }

    Events& events() { return m_events; }

    // Changes whenever the rows or their values change.
    quint64 dataVersion() const { return m_version; }
    // Changes with the rows and their values, not with their order: what a
    // sum over the rows depends on.
    quint64 contentVersion() const;
    // Changes with the stored rows and their values, not with the filter or
    // the order.
    quint64 storeVersion() const { return m_version - m_viewVersions; }

    // The rows of the view as a set, kept until the view changes. A sum over
    // the view is brought up to date from an earlier one by the rows that
    // entered and left the view since its set was taken, while the stored rows
    // and their values are the same.
    std::shared_ptr<const ViewRows> viewRows() const;
    // How many rows entered or left the view between two sets; -1 when they
    // cannot be compared (another data set, other stored rows or values, a
    // row being edited when one was taken).
    qsizetype viewRowsDistance(const ViewRows& before, const ViewRows& after) const;
    // Calls fn with each row of after not in before (entered) and of before
    // not in after (left). Throws DataSetError when the sets cannot be compared.
    void forEachViewChange(const ViewRows& before, const ViewRows& after,
        const std::function<void(const RecordRef& row, bool entered)>& fn) const;

signals:
    void stateChanged();
    void activeChanged(bool active);
    // Rows, fields, order or filter changed: controls read everything again.
    void dataSetChanged();
    // The values of one row of the view changed.
    void recordChanged(int row);
    // The cursor moved to another row (-1 when empty).
    void cursorMoved(int row);

private:
    friend class RecordRef;
    struct FieldSettings;

    void loadPacket(DataPacket&& packet);
    void loadEncoded(const QByteArray& bytes);
    void loadStore(const QList<FieldDef>& dataFields, CellStore&& cells);
    int storedWidth(const QList<FieldDef>& dataFields) const;
    void buildFields(const QList<FieldDef>& dataFields);
    void requireActive() const;
    void requireBrowseRow(const char* what) const;
    // The edit buffer when the row is being edited or inserted, else nullptr.
    const QVariantList* bufferOf(const detail::RowData* row) const;
    QVariantList valuesOf(const detail::RowData* row) const;
    QVariant storedValue(const detail::RowData* row, const QVariantList* values, int slot) const;
    QVariant computedValue(int field, const detail::RowData* row, const QVariantList* values) const;
    // Internal-calc fields into values, or into the row's cells when values is nullptr.
    void computeInternal(detail::RowData* row, QVariantList* values);
    bool rowPasses(const detail::RowData* row) const;
    void rebuildView(const detail::RowData* keep);
    void sortView(std::vector<detail::RowData*>& rows) const;
    void placeInView(detail::RowData* row);
    bool lessInOrder(const detail::RowData* a, const detail::RowData* b) const;
    void setCursor(int row, bool notify = true);
    void moveTo(int row);
    void setState(DataSetState s);
    void changed(); // bump version, notify reset
    void notifyReset();
    void notifyRecord(int row);
    void notifyCursor();
    detail::RowData* newRow(const QVariantList& values);
    void removeFromStore(detail::RowData* row);
    qint64 orderBefore(const detail::RowData* row);
    void renumberOrder();
    void startNewRecord(bool appendAtEnd);
    FieldSettings& settings(const QString& field);
    void applySettings(FieldInfo& f) const;
    void dropStore();
    void setValueInternal(int field, const QVariant& value, bool bypassReadOnly);
    std::vector<detail::RowData*> collectChanges() const;
    ChangeRow changeRowOf(const detail::RowData* row) const;
    int compareForSort(const QVariant& a, const QVariant& b, FieldType type, bool caseInsensitive) const;
    void fire(const Handler& h);

    ProviderSource* m_source = nullptr;
    QString m_provider;
    ParamList m_params;
    bool m_paramsFetched = false;

    QList<FieldInfo> m_fields;
    QList<FieldInfo> m_clientFields; // calculated, internal-calc and lookup definitions
    struct NamedAggregate {
        QString name;
        QString field;
        AggregateKind kind;
    };
    QList<NamedAggregate> m_aggregates;
    QHash<QString, std::shared_ptr<FieldSettings>> m_settings;
    QHash<QString, int> m_fieldByName; // lower-case name -> index
    int m_dataFieldCount = 0;
    int m_storedCount = 0;

    CellStore m_cells;
    std::vector<std::unique_ptr<detail::RowData>> m_store;
    std::vector<std::unique_ptr<detail::RowData>> m_deleted; // logged deletes
    std::vector<detail::RowData*> m_view;
    int m_cur = -1;
    bool m_bof = true;
    bool m_eof = true;
    qint64 m_lastOrder = 0;
    quint64 m_nextId = 1;
    quint64 m_nextSeq = 1;

    DataSetState m_state = DataSetState::Inactive;
    detail::RowData* m_editRow = nullptr;
    QVariantList m_buffer;
    std::unique_ptr<detail::RowData> m_pendingRow; // the row being inserted, not yet in the store

    QList<SortField> m_sort;
    QString m_indexName;
    FilterExpr m_filter;
    bool m_filtered = false;
    RowPredicate m_compiledFilter;

    bool m_logChanges = true;
    QList<UpdateError> m_updateErrors;

    int m_controlsDisabled = 0;
    bool m_pendingReset = false;
    bool m_pendingCursor = false;
    quint64 m_version = 0;
    quint64 m_viewVersions = 0; // the changes of m_version that changed the view alone
    mutable std::shared_ptr<const ViewRows> m_viewRows; // viewRows()
    mutable quint64 m_viewRowsAt = 0; // the m_version m_viewRows stands for
    mutable quint64 m_content = 0; // contentVersion()
    mutable quint64 m_contentAt = 0; // the m_version m_content stands for
    mutable quint64 m_aggVersion = ~quint64(0);
    mutable QHash<QString, QVariant> m_aggCache;
    mutable quint64 m_lookupVersion = ~quint64(0);
    mutable QHash<QString, QHash<QString, const detail::RowData*>> m_lookupIndex;

    Events m_events;
};

} // namespace qrt::client
