# A variable name of 100 bytes fits the variable list but not the output text.
name=$(printf 'v%.0s' $(seq 100))
printf 'main function = f;\nfunction f ( input )\nbegin\n  var %s;\n  %s = 1;\n  output %s;\nend\n' "$name" "$name" "$name"
