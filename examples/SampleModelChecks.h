// Sample model checks: the bounding box of the model's points against the session's model size,
// the range banner in the error log, and a composites count comparison in the report.
#pragma once

// Runs the checks on the sample's fixed bracket geometry; reporting must be open.
void RunSampleModelChecks();
