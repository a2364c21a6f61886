#pragma once

// The saved-filter list (TfFltList): the current user's search filters on
// the filter server, with the editor opened for a new, changed or copied
// filter, deletes, and the run of a filter into a result window.

#include "ListFrame.h"

#include <functional>
#include <memory>

namespace qrt {
class RpcConnection;
}

namespace qrt::client {

class RpcProviderSource;

class TfFltList : public TListFrame {
    Q_OBJECT

public:
    explicit TfFltList(QWidget* parent = nullptr);
    ~TfFltList() override;

    // Opens the filter editor on a filter (-1: a new one), copied or not; the
    // editor tells notify the id of every filter it saves (WM_FILTERSAVED).
    using EditorOpener = std::function<void(int filterId, bool copy, QObject* notify)>;

    // Stores the filter server connection, the user and the editor's opener,
    // and reads the list.
    void SetConnection(RpcConnection& connection, const QVariant& userId, EditorOpener openEditor);
    // Re-reads the list and stands on the filter (the first row when it is gone).
    void RefreshList(const QVariant& filterId);

    QVariant userId() const { return m_user; }

    QAction* aAdd = nullptr;
    QAction* aEdit = nullptr;
    QAction* aDel = nullptr;
    QAction* aCopy = nullptr;
    QAction* aRefresh = nullptr;
    QAction* aFind = nullptr;

protected:
    bool event(QEvent* e) override;

private:
    void deleteFilter();
    void editFilter(int filterId, bool copy);
    void upperCaseTyped(const QString& text);

    RpcConnection* m_connection = nullptr;
    std::unique_ptr<RpcProviderSource> m_source;
    QVariant m_user;
    EditorOpener m_openEditor;
};

} // namespace qrt::client
