# The program of the README's runtime error, under the name it shows.
cat > prog.src <<'SRC'
main function = f;
function f ( input a )
begin
  var x, y;
  x = a + y;
  output x;
end
SRC
