#pragma once

class ProgramRun;
class TFormEditCompl;

// The appeal card filled from the persons of the central register stand-in (support/CentralRegister.h),
// whichever way the program reaches the register: "Перс. данные" is enabled; the plain policy number
// typed and Enter pressed gives "СМИРНОВА АННА ПЕТРОВНА" with her details and no message; a
// certificate typed series first and the button clicked gives "ЛЕБЕДЕВ ОЛЕГ ИВАНОВИЧ" with the
// number in its written order; a number nobody has gives the message and leaves the card as it was.
void ExpectAppealCardFillsPersons(TFormEditCompl* card, ProgramRun& run);
