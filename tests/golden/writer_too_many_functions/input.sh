# 101 distinct functions, one more than the table holds.
printf 'main function = f1;\n'
for i in $(seq 101); do
  printf 'function f%d ( input )\nbegin\n  var x;\n  x = 1;\n  output x;\nend\n' "$i"
done
