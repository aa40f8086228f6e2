# One function with 99 distinct identifiers, as many as a function may have.
printf 'main function = f;\nfunction f ( input )\nbegin\n  var v1'
for i in $(seq 2 99); do printf ', v%d' "$i"; done
printf ';\n  v1 = 1;\n  output v1;\nend\n'
