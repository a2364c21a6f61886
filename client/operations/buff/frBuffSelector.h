#pragma once

// The list of the user's operation buffers (TfBuffSelector): the server's
// buffers after one local row "Временный буфер" that stands for the client's
// temporary buffer (code -13), with adding, renaming, deleting and re-reading.

#include "ListFrame.h"

namespace qrt::client {

class TfBuffSelector : public TListFrame {
    Q_OBJECT

public:
    explicit TfBuffSelector(QWidget* parent = nullptr);

    // Re-reads the user's buffers and puts the temporary buffer's row first.
    void LoadList();
    // Stands on the buffer of the code (the first row, the temporary buffer, when none matches).
    void positionOn(int code);
    // The current row's code: -13 for the temporary buffer.
    int currentCode() const;
    QString currentName() const;
    // Whether the current row is a stored buffer (not the temporary one).
    bool onStoredBuffer() const;

private:
    void addBuffer();
    void renameBuffer();
    void deleteBuffer();
};

} // namespace qrt::client
