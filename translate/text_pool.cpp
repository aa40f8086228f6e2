// Placeholder until the text pool lands.
#include "translate/text_pool.h"
TextPool text_pool;
TextRecord* TextPool::take() { return &records[++last_taken]; }
TextRecord* new_text_record() { return text_pool.take(); }
