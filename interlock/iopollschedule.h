#pragma once
// Which request the IO poller sends in each pass: command 2 (poll) normally,
// command 3 in the 200th pass and command 4 in the 210th, after which the
// count starts again. Every 210 passes thus carry 208 polls, one command 3 and
// one command 4. After command 3 the board's measured values are filed from
// entry 0, after command 4 from entry 8 (IOReplyDecoder::startValues).
class IOPollSchedule {
public:
    static constexpr int kPoll = 2;
    static constexpr int kFirstValues = 3;
    static constexpr int kSecondValues = 4;
    static constexpr int kFirstValuesPass = 200;
    static constexpr int kSecondValuesPass = 210;

    // Counts one pass and returns the command to send in it (value 0).
    int next()
    {
        ++passes;
        if (passes == kFirstValuesPass)
            return kFirstValues;
        if (passes == kSecondValuesPass) {
            passes = 0;
            return kSecondValues;
        }
        return kPoll;
    }
    // The value-table entry the answers to a command start at, -1 for a poll.
    static int firstValueIndex(int command)
    {
        return command == kFirstValues ? 0 : command == kSecondValues ? 8 : -1;
    }

private:
    int passes = 0;
};
