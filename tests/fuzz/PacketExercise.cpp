#include "PacketExercise.h"

#include "platform/core/Exceptions.h"
#include "platform/dataset/ClientDataSet.h"

#include <cstdio>
#include <cstdlib>

using namespace plat;

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "packet exercise: %s\n", what);
    std::abort();
}

void walk(ClientDataSet &ds, int depth)
{
    if (depth > 3)
        return;
    int rows = 0;
    for (ds.First(); !ds.Eof() && rows < 50; ds.Next(), ++rows) {
        for (int i = 0; i < ds.FieldCount(); ++i) {
            Field *f = ds.Fields(i);
            (void)f->AsString();
            if (ClientDataSet *child = f->NestedDataSet())
                walk(*child, depth + 1);
        }
    }
}

} // namespace

void exercisePacket(const QByteArray &bytes)
{
    ClientDataSet ds;
    try {
        ds.SetData(bytes);
    } catch (const DatasetError &) {
        if (ds.Active())
            fail("a packet that failed to read left the dataset open");
        return;
    }
    walk(ds, 0);
    QByteArray first;
    try {
        first = ds.Data();
    } catch (const DatasetError &e) {
        if (e.ErrorCode() == 16400 || e.ErrorCode() == 10756)
            return; // kinds of field that have no packet type are readable but not writable
        fail("writing a packet that was read failed");
    }
    // One round may still change the text (a parameter read from an attribute is 8-bit text, one
    // read from a PARAM without Type wide text); after it the text must stay as it is.
    QByteArray previous = first;
    QByteArray current;
    for (int round = 0; round < 2; ++round) {
        ClientDataSet again;
        try {
            again.SetData(previous);
            current = again.Data();
        } catch (const DatasetError &e) {
            std::fprintf(stderr, "%s\n", e.what());
            fail("a written packet does not read back");
        }
        if (round == 1 && current != previous)
            fail("a written packet reads back to other text");
        previous = current;
    }
}
