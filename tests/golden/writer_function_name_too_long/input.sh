# A function name of 100 bytes, one more than a record holds.
name=$(printf 'f%.0s' $(seq 100))
printf 'main function = f;\nfunction %s ( input )\nbegin\n  var x;\n  x = 1;\n  output x;\nend\n' "$name"
