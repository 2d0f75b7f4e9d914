#pragma once

// What a hint tells, which sets its colour: an alarm in red, a success in green, a notice in
// silver. The trace writes it as its number.
enum class HintKind
{
    Alarm = 0,
    Success = 1,
    Notice = 2
};
