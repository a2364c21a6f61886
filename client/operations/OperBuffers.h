#pragma once

// The operation buffers: the local one, kept in memory for the session, and
// the stored ones of the server, into which windows put operations.

#include <QObject>

namespace qrt::client {

class ClientDataSet;

class TOperBuffers : public QObject {
    Q_OBJECT
public:
    static constexpr int kLocalBuffer = -13;

    explicit TOperBuffers(QObject* dataModule);

    // Adds the source's current operation (once): -13 the local buffer, any
    // other code that stored buffer.
    void AddToBuffer(ClientDataSet& source, int bufferCode);
    void AddToLCBuffer(ClientDataSet& source);
    void AddToOperBuffer(ClientDataSet& source, int bufferId);
    // Deletes the current row; a stored buffer is saved at once.
    void DeleteFromBuffer(ClientDataSet& buffer);

    ClientDataSet* cdsLCBuff = nullptr;
    ClientDataSet* cdsOPBuff = nullptr;
    ClientDataSet* cdsBufImp = nullptr;

private:
    void saveOperBuffer(int bufferId);
};

// The buffers of the process's data module.
TOperBuffers& OperBuffers();

} // namespace qrt::client
