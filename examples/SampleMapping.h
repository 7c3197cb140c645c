// Sample mapping services: the output objects of the bracket's instances filed in the assembly data
// mapping and found again, one excluded product, and the bracket's user properties handed out as
// the framework would read them.
#pragma once

// Runs the sample on fixed instances; reporting must be open (the findings go to the error log).
void RunSampleMapping();
