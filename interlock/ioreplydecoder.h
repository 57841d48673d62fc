#pragma once
// The IO board's replies, assembled from the bytes of the serial line.
//
// Reply frame, board to panel (8 bytes):
//   5F, type, d0, d1, d2, d3, check (calcLRC over bytes 0-5), F5
// Type 2: input word d0 + 256*(d1 & 3), echo of the output word d2 + 256*(d3 & 3).
// Types 3 and 4: one signed 32-bit value d0..d3, little-endian, filed into the
// 16-entry value table. Other types are consumed and ignored.
//
// One decoder belongs to the IO poller and is used by its thread alone. Each
// pass it takes the waiting bytes (readFrom, or feed), then scan() decodes
// every whole frame; a position that does not hold a valid frame costs one
// byte, so a 5F inside a damaged frame can start the next one. Fewer than 8
// bytes stay for the next pass. The buffer is bounded: bytes that do not fit
// stay in the device for the next pass.
class QextSerialBase;

class IOReplyDecoder {
public:
    static constexpr int kFrameSize = 8;
    static constexpr int kBufferSize = 1024;
    static constexpr int kValueCount = 16;
    static constexpr int kWordMask = 0x3FF; // ten inputs, ten outputs

    struct Scan {
        int frames = 0;            // valid frames consumed
        int skipped = 0;           // bytes skipped while looking for a frame
        int statusFrames = 0;      // valid type-2 frames
        int inputChanges = 0;      // type-2 frames whose input word differed from the word before
        bool echoMismatch = false; // some type-2 echo differed from the wanted output word
        int valuesStored = 0;      // type-3/4 values filed into the table
        int valuesDropped = 0;     // type-3/4 values beyond the table's last entry
    };

    // valueTable: 16 ints (the process's gFTemp unless a test gives its own).
    explicit IOReplyDecoder(int* valueTable = nullptr);

    // Room left in the buffer.
    int freeSpace() const { return kBufferSize - held; }
    // Bytes held and not yet consumed.
    int pending() const { return held; }
    // Appends received bytes, at most freeSpace(); returns how many it took.
    int feed(const char* bytes, int count);
    // Reads the bytes waiting on the port, at most freeSpace(); returns how
    // many it read (0 on a closed port or an error).
    int readFrom(QextSerialBase* port);

    // Decodes the frames held. wantedOutput is the output word the panel
    // wants on the board; only its bits 0-9 can come back in an echo.
    Scan scan(int wantedOutput);

    // The input word of the last type-2 frame that changed it (starts 0).
    int inputWord() const { return input; }
    void setInputWord(int word) { input = word & kWordMask; }
    // The echo of the last type-2 frame, -1 before the first.
    int echoWord() const { return echo; }

    // The next type-3/4 value goes to this entry: 0 after command 3, 8 after
    // command 4. Values beyond entry 15 are dropped.
    void startValues(int firstIndex) { valueIndex = firstIndex; }
    int nextValueIndex() const { return valueIndex; }

private:
    bool decodeAt(int pos, int wantedOutput, Scan& scan);

    unsigned char buffer[kBufferSize];
    int held = 0;
    int* values;
    int valueIndex = 0;
    int input = 0;
    int echo = -1;
};
