/*Output C file translated by YACC
 *Tarvik Final Project
 *Quennold Dec 17, 2002
 */

#include<stdlib.h>
#include<stdio.h>
int f(int a)
{
int x, y, z;

a = 1; 
z = 2; 
while (y <= a)
{
x = x * 2;
y = y + 1;
}
; 
return x;
}


int g(int a)
{
int x, y, z;

y = a - 1; 
z = 3; 
x = f(a) + f(0); 
return x;
}


int h()
{
int x, y;

x = 0; 
x = g(x); 
return x;
}


main(argc, argv )
int argc; char **argv;
{
++argv, --argc;  /* skip over program name */
/*Error: main function start not declared*/
}