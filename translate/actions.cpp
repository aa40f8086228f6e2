// Placeholder until the actions land.
#include "translate/actions.h"
void run_action(int, const SemanticValue*, SemanticValue*) {}
