mkdir source.d
printf "int main(){}" > output.c
