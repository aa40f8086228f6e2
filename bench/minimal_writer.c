/* The start-up floor: a C program that opens, writes and closes one small
   file, as the translator does with "output.c" on the shortest runs. */
#include <stdio.h>

int main(void) {
  FILE* out = fopen("minimal.out", "w");
  if (!out) return 1;
  fputs("int main(void) { return 0; }\n", out);
  return fclose(out) != 0;
}
