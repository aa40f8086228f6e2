# 100 distinct functions, as many as the table holds.
printf 'main function = f1;\n'
for i in $(seq 100); do
  printf 'function f%d ( input ) begin var x; x = 1; output x; end\n' "$i"
done
