# One function with 101 parameters, 101 variables and 101 statements; the
# first of each list differs from the rest, so its loss shows.
printf 'main function = f;\nfunction f ( input x'
for i in $(seq 100); do printf ', a'; done
printf ' )\nbegin\n  var y'
for i in $(seq 100); do printf ', b'; done
printf ';\n'
for i in $(seq 101); do printf '  b = %d;\n' "$i"; done
printf '  output b;\nend\n'
