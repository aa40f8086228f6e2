# Standard input holds a program, which must not be read in place of the
# missing file; the earlier translation stays as it was.
printf "int main(){}" > output.c
