#pragma once

// Named indices of the control panel's control arrays, for the places that pick one control of an
// array. The arrays keep the indices of the window's layout (see docs/hacking.md, "The windows'
// indexed controls").
namespace ctlindex {

// Frame1: the route pickers; Command1: the "リセット" of each.
enum Picker : int { PickerLists = 0, PickerKeypad = 1 };

// CommandButton1: keys 0..9 are the digits.
enum Key : int { KeyKeitou = 10, KeyKukan = 11 };

// Label2: the keypad's display.
enum KeypadDisplay : int { DisplayRoute = 0, DisplayDash = 1, DisplaySection = 2 };

// Command2: stepping.
enum Step : int { StepBack = 0, StepForward = 1 };

// Option4: the backlight modes (Backlight, settingsfile/Records.h).

// HScroll1, Label1, Label3: the scroll speed and the scroll start wait.
enum Scroll : int { ScrollSpeed = 0, ScrollWait = 1 };

} // namespace ctlindex
